#!/usr/bin/python3
"""Draws a contact sheet of the built-in pictures: every picture with its frames
side by side at 1:1 and at 3:1, under approximate previews of the wizard window
assembled from those pictures with the stylesheet's geometry.

Frame counts come from the "animations" of the stylesheet's rules, so the sheet
shows what the program will cut. Run it through tools/contact-sheet.sh.

usage: contact-sheet.py OUTPUT.png
"""

import pathlib
import re
import sys

from PIL import Image, ImageDraw, ImageFont

ROOT = pathlib.Path(__file__).resolve().parent.parent
PICTURES = ROOT / "resources" / "pictures"
STYLESHEET = ROOT / "resources" / "stylesheets" / "FirmwareUpdaterStyles.txt"
FONT = ROOT / "resources" / "fonts" / "raldo.ttf"

BACKGROUND = (242, 242, 242, 255)
SHEET = (255, 255, 255, 255)
INK = (16, 35, 49, 255)
NOTE = (110, 124, 134, 255)
FRAME_LINE = (210, 216, 221, 255)


def frame_counts():
    """Maps each picture named in the stylesheet (lower case) to its frame count."""
    text = STYLESHEET.read_text(encoding="ascii")
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    text = re.sub(r"//[^\r\n]*", "", text)
    constants = dict(re.findall(r'@define\s+\$(\w+)\s+url\s*\(\s*"([^"]+)"\s*\)', text))
    counts = {}
    for body in re.findall(r"\{([^}]*)\}", text):
        image = re.search(r'\bimage\s*:\s*(?:url\s*\(\s*"([^"]+)"\s*\)|\$(\w+))', body)
        if not image:
            continue
        name = image.group(1) or constants.get(image.group(2))
        animations = re.search(r"\banimations\s*:\s*(\d+)", body)
        counts[name.lower()] = int(animations.group(1)) if animations else 1
    return counts


def frames(picture, count):
    height = picture.height // count
    return [picture.crop((0, i * height, picture.width, (i + 1) * height)) for i in range(count)]


def stretch(picture, size, left, top, right, bottom):
    """Nine-slice stretch: corners stay, edges stretch along their length."""
    width, height = size
    out = Image.new("RGBA", size, (0, 0, 0, 0))
    xs = [(0, left, 0, left), (left, picture.width - right, left, width - right),
          (picture.width - right, picture.width, width - right, width)]
    ys = [(0, top, 0, top), (top, picture.height - bottom, top, height - bottom),
          (picture.height - bottom, picture.height, height - bottom, height)]
    for sx0, sx1, dx0, dx1 in xs:
        for sy0, sy1, dy0, dy1 in ys:
            if sx1 > sx0 and sy1 > sy0 and dx1 > dx0 and dy1 > dy0:
                piece = picture.crop((sx0, sy0, sx1, sy1)).resize((dx1 - dx0, dy1 - dy0), Image.NEAREST)
                out.alpha_composite(piece, (dx0, dy0))
    return out


class Window:
    """A rough stand-in for the toolkit's painter, enough to judge the artwork."""

    def __init__(self, pictures, counts):
        self.p = pictures
        self.counts = counts
        self.font = {size: ImageFont.truetype(str(FONT), size) for size in (11, 12, 13, 16)}

    def frame(self, name, index):
        return frames(self.p[name], self.counts.get(name.lower() + ".png", 1))[index]

    def text(self, image, box, text, size, colour, halign="center"):
        draw = ImageDraw.Draw(image)
        x0, y0, x1, y1 = box
        font = self.font[size]
        width = draw.textlength(text, font=font)
        ascent, descent = font.getmetrics()
        x = {"left": x0, "center": x0 + (x1 - x0 - width) / 2}[halign]
        y = y0 + (y1 - y0 - ascent - descent) / 2
        draw.text((x, y), text, font=font, fill=colour)

    def wrapped(self, image, box, text, size, colour):
        draw = ImageDraw.Draw(image)
        font = self.font[size]
        lines, line = [], ""
        for word in text.split(" "):
            candidate = (line + " " + word).strip()
            if draw.textlength(candidate, font=font) > box[2] - box[0] and line:
                lines.append(line)
                line = word
            else:
                line = candidate
        lines.append(line)
        ascent, descent = font.getmetrics()
        line_height = ascent + descent
        y = box[1] + (box[3] - box[1] - line_height * len(lines)) // 2
        for line in lines:
            draw.text((box[0], y), line, font=font, fill=colour)
            y += line_height

    def draw(self, state):
        w = Image.new("RGBA", (628, 336), BACKGROUND)
        w.alpha_composite(self.p["Bg_Header_FU"], (9, 9))
        self.text(w, (9, 9, 618, 48), "TARN SERIES FIRMWARE UPDATER", 13, INK)
        w.alpha_composite(self.p["Logo_VX"], (579, 18))
        w.alpha_composite(stretch(self.p["Bg_Inner_FU"], (609, 270), 5, 5, 5, 5), (9, 57))
        # Firmware panel: three value rows and the keyboard.
        w.alpha_composite(stretch(self.p["Bg_Content"], (571, 92), 6, 6, 6, 6), (28, 76))
        rows = [("Newest Firmware", "69", 0), ("Installed Firmware", state["installed"], state["field"]),
                ("Serial Number", state["serial"], 0)]
        for i, (caption, value, field) in enumerate(rows):
            y = 86 + i * 27
            w.alpha_composite(self.frame("Text_Display", field), (38, y))
            self.text(w, (38, y + 1, 238, y + 18), value, 12, INK)
            self.text(w, (247, y + 1, 375, y + 18), caption, 12, INK, "left")
        w.alpha_composite(self.p["device_" + state["model"]], (449, 86))
        if state.get("veil"):
            w.alpha_composite(Image.new("RGBA", (95, 72), (255, 255, 255, 217)), (449, 86))
        # Information panel.
        panel = {"error": 0, "ok": 1, "info": 2}[state["look"]]
        status = self.frame("Bg_Status", panel)
        w.alpha_composite(stretch(status, (570, 71), 6, 6, 6, 6), (28, 186))
        if state.get("busy") is not None:
            w.alpha_composite(self.frame("Busywheel", state["busy"]), (40, 207))
        else:
            w.alpha_composite(self.frame("Icon_Big_Status", 0 if state["look"] == "ok" else 1), (40, 209))
        self.wrapped(w, (73, 186, 593, 257), state["text"], 12, INK)
        # Buttons, right to left: action, then quit.
        for x, label, focus, index in ((494, state["action"], state["focus"] == "action", state.get("down", 0)),
                                       (382, state["quit"], state["focus"] == "quit", 0)):
            if label is None:
                continue
            name = "button_forward_focus_FU" if focus else "button_forward_FU"
            w.alpha_composite(self.frame(name, index), (x, 281))
            colour = (70, 100, 122, 255) if index in (4, 5) else INK
            self.text(w, (x - 1, 282, x + 104, 314), label, 13, colour)
        if state.get("about"):
            w.alpha_composite(Image.new("RGBA", (628, 336), (0, 0, 0, 128)))
            left, top = (628 - 450) // 2 + 16, (336 - 274) // 2 + 10
            w.alpha_composite(self.p["Bg_Overlay_FU"], (left, top))
            black = (0, 0, 0, 255)
            self.text(w, (left + 13, top + 10, left + 353, top + 32), "TARN SERIES FIRMWARE UPDATER", 16, black, "left")
            self.text(w, (left + 13, top + 45, left + 213, top + 63), "TRN Firmware Updater 1.1.2 (R110)", 11, black, "left")
            self.text(w, (left + 239, top + 45, left + 287, top + 63), "(c) VX", 11, black, "left")
            for i, line in enumerate(["Contributor One", "Contributor Two", "Contributor Three", "Contributor Four"]):
                y = top + 94 + 16 * i
                self.text(w, (left + 13, y, left + 423, y + 16), line, 11, black, "left")
        return w


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    counts = frame_counts()
    paths = sorted(PICTURES.glob("*.png"), key=lambda p: p.name.lower())
    pictures = {p.stem: Image.open(p).convert("RGBA") for p in paths}
    window = Window(pictures, counts)
    device = "TARN SERIES Keyboard"
    previews = [
        ("update available", window.draw(dict(
            look="info", installed="68", field=2, serial="TN49-2041-0173", model="TN49",
            text=f"A firmware update is available for your {device}. To update the firmware now, "
                 "click UPDATE. To update the firmware later, click QUIT.",
            action="UPDATE", quit="QUIT", focus="action"))),
        ("updating", window.draw(dict(
            look="info", installed="68", field=0, serial="TN88-2046-0091", model="TN88", busy=3,
            text=f"Please stand by while your {device} is being updated and do not disconnect it "
                 "from USB. This can take up to 5 minutes to complete.",
            action=None, quit=None, focus="action"))),
        ("finished", window.draw(dict(
            look="ok", installed="69", field=1, serial="TN25-2039-0457", model="TN25",
            text=f"The firmware of your {device} was successfully updated.",
            action=None, quit="FINISH", focus="quit"))),
        ("failed", window.draw(dict(
            look="error", installed="68", field=0, serial="TN61-2044-0012", model="TN61",
            text=f"An error occurred while updating your {device} (error -2). Please disconnect the "
                 f"{device}, unpower it and quit the TRN Firmware Updater. Then reconnect the {device}, "
                 "restart TRN Firmware Updater and try performing the update again. Alternatively "
                 "contact the VX Technical Support.",
            action=None, quit="QUIT", focus="quit"))),
        ("waiting, About shown", window.draw(dict(
            look="info", installed="-", field=0, serial="-", model="TN49", veil=True,
            text=f"Please connect your {device} and click RESCAN.",
            action="RESCAN", quit="QUIT", focus="action", about=True))),
    ]

    label_font = ImageFont.truetype(str(FONT), 13)
    note_font = ImageFont.truetype(str(FONT), 11)
    gap, cell_gap = 24, 6
    blocks = []  # (height, draw function)

    def preview_block(title, image):
        def draw(sheet, y):
            ImageDraw.Draw(sheet).text((gap, y), "Preview (approximate): " + title, font=label_font, fill=INK)
            sheet.alpha_composite(image, (gap, y + 20))
        return image.height + 20, image.width, draw

    def picture_block(name, picture):
        count = counts.get(name.lower() + ".png", 1)
        parts = frames(picture, count)
        fw, fh = parts[0].size
        width_1 = count * (fw + cell_gap)
        width_3 = count * (fw * 3 + cell_gap)

        def draw(sheet, y):
            d = ImageDraw.Draw(sheet)
            used = "" if name.lower() + ".png" in counts else "  (not named by the stylesheet)"
            d.text((gap, y), f"{name}.png", font=label_font, fill=INK)
            d.text((gap + 250, y + 2), f"{picture.width} x {picture.height}, {count} frame(s) of {fw} x {fh}{used}",
                   font=note_font, fill=NOTE)
            top = y + 20
            for scale, x0 in ((1, gap), (3, gap + width_1 + gap)):
                for i, part in enumerate(parts):
                    x = x0 + i * (fw * scale + cell_gap)
                    cell = Image.new("RGBA", (fw * scale, fh * scale), BACKGROUND)
                    cell.alpha_composite(part.resize((fw * scale, fh * scale), Image.NEAREST))
                    sheet.alpha_composite(cell, (x, top))
                    d.rectangle((x - 1, top - 1, x + fw * scale, top + fh * scale), outline=FRAME_LINE)
                    d.text((x, top + fh * scale + 2), str(i), font=note_font, fill=NOTE)
        return 20 + fh * 3 + 16, gap + width_1 + gap + width_3, draw

    for title, image in previews:
        blocks.append(preview_block(title, image))
    for name, picture in pictures.items():
        blocks.append(picture_block(name, picture))

    width = max(w for _, w, _ in blocks) + 2 * gap
    height = sum(h + gap for h, _, _ in blocks) + gap
    sheet = Image.new("RGBA", (width, height), SHEET)
    y = gap
    for h, _, draw in blocks:
        draw(sheet, y)
        y += h + gap
    out = pathlib.Path(argv[1])
    out.parent.mkdir(parents=True, exist_ok=True)
    sheet.convert("RGB").save(out, optimize=True)
    print(f"{out}: {width} x {height}, {len(pictures)} pictures")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
