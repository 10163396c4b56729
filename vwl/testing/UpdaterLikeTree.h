/*
 * Builds one fixed widget tree in its constructor: vertical and horizontal bars holding labels,
 * buttons and a multiline label, with the ids, style classes and attributes a stylesheet can
 * select. Every widget is created through add, which attaches it under a parent with an id and
 * counts it in widgetCount. bar and label wrap add to set a layout direction or a text. Tests keep
 * handles to the busy wheel, the info label and the two buttons through the public members, which
 * the constructor fills.
 */
#pragma once

#include "vwl/src/widgets/Bar.h"
#include "vwl/src/widgets/Button.h"
#include "vwl/src/widgets/Label.h"
#include "vwl/src/widgets/MultilineLabel.h"

#include <memory>

namespace VWL::TestSupport {

// A widget tree shaped like the updater's wizard (the ids its stylesheet
// styles): title, firmware panel with revisions, serial number and keyboard
// picture, information panel with icon, busy wheel and text, two buttons,
// and the hidden About overlay. 40 widgets.
struct UpdaterLikeTree {
    // Made before the constructor body runs; widgetCount starts at 1 to count it.
    std::shared_ptr<Bar> root = std::make_shared<Bar>();
    std::shared_ptr<Bar> wheel;
    std::shared_ptr<MultilineLabel> info;
    std::shared_ptr<Button> action;
    std::shared_ptr<Button> quit;
    // Counts the root plus each widget made through add. A widget attached in any other way is not
    // counted.
    int widgetCount = 1;

    static constexpr const char16_t* kLongestText =
        u"An error occurred while updating your TARN SERIES 49 (error -2). Please disconnect "
        u"the TARN SERIES 49, unpower it and quit the TARN SERIES FIRMWARE UPDATER. Then "
        u"reconnect the TARN SERIES 49, restart TARN SERIES FIRMWARE UPDATER and try performing "
        u"the update again. Alternatively contact the VX Technical Support.";

    // Returns the new widget so the caller can go on configuring it after it is attached.
    template <class T> std::shared_ptr<T> add(Widget& parent, const char16_t* id) {
        auto widget = std::make_shared<T>();
        parent.addChild(widget, id);
        ++widgetCount;
        return widget;
    }
    std::shared_ptr<Bar> bar(Widget& parent, const char16_t* id, int direction) {
        auto b = add<Bar>(parent, id);
        b->setLayout(direction);
        return b;
    }
    // cls goes to setText along with the text; nullptr means the label gets no class.
    std::shared_ptr<Label> label(Widget& parent, const char16_t* id, const char16_t* text,
                                 const char* cls = nullptr) {
        auto l = add<Label>(parent, id);
        l->setText(text, cls);
        return l;
    }

    UpdaterLikeTree() {
        // The second argument is the style class, as in setLayout(direction, "test") with Bar.test
        // in BarLayoutTest.
        root->setLayout(Bar::TopToBottom, "FirmwareUpdater");
        auto title = bar(*root, u"FirmwareUpdaterTitlePanel", Bar::LeftToRight);
        label(*title, u"FirmwareUpdaterTitlePanelHeadline", u"TARN SERIES FIRMWARE UPDATER");
        add<Button>(*title, u"FirmwareUpdaterTitlePanelAbout")->setText(u"");

        auto body = bar(*root, u"FirmwareUpdaterBodyPanel", Bar::TopToBottom);
        auto firmware = bar(*body, u"FirmwareUpdaterFirmwarePanel", Bar::LeftToRight);
        auto panelBody = bar(*firmware, u"FirmwareUpdaterFirmwarePanelBody", Bar::TopToBottom);
        // Breadth comes from the children, as AutoBreadthFollowsTheChildren shows.
        panelBody->setAutoBreadth();
        auto revisions =
            bar(*panelBody, u"FirmwareUpdaterFirmwarePanelRevisions", Bar::TopToBottom);
        revisions->setAutoBreadth();
        revisions->setMinSize(0, 92); // its length, which no rule gives
        // The class names for each row's label and value, kept parallel to texts by index.
        const char* rows[][2] = {
            {"FirmwareUpdaterNewestFirmwareRevisionLabel",
             "FirmwareUpdaterNewestFirmwareRevisionValue"},
            {"FirmwareUpdaterInstalledFirmwareRevisionLabel",
             "FirmwareUpdaterInstalledFirmwareRevisionValue"},
            {"FirmwareUpdaterSerialNumberLabel", "FirmwareUpdaterSerialNumberValue"},
        };
        const char16_t* texts[][2] = {{u"Newest firmware:", u"1.69"},
                                      {u"Installed firmware:", u"1.68"},
                                      {u"Serial number:", u"A1B2C3D4"}};
        // All three rows share one id and their labels have an empty id, so rules tell them apart
        // only by the classes in rows.
        for (int i = 0; i < 3; ++i) {
            auto row =
                bar(*revisions, u"FirmwareUpdaterFirmwarePanelRevisionsRow", Bar::LeftToRight);
            label(*row, u"", texts[i][0], rows[i][0]);
            auto value = label(*row, u"", texts[i][1], rows[i][1]);
            // Only the second row's value gets the state attribute.
            if (i == 1)
                value->setAttribute("state", "neutral");
        }
        auto picture = bar(*firmware, u"FirmwareUpdaterFirmwarePanelDeviceImage", Bar::TopToBottom);
        picture->setAttribute("product", "TN49");
        label(*picture, u"FirmwareUpdaterFirmwarePanelDeviceImageOverlay", u"")->setVisible(false);

        auto infoPanel = bar(*body, u"FirmwareUpdaterInfoPanel", Bar::LeftToRight);
        infoPanel->setAttribute("background", "info");
        auto icon = label(*infoPanel, u"FirmwareUpdaterInfoPanelIcon", u"");
        icon->setAttribute("icon", "ok");
        icon->setVisible(false);
        wheel = bar(*infoPanel, u"FirmwareUpdaterSpinningProgressWheel", Bar::TopToBottom);
        wheel->setAttribute("step", "S0");
        auto labelBar = bar(*infoPanel, u"FirmwareUpdaterInfoPanelLabelBar", Bar::TopToBottom);
        info = add<MultilineLabel>(*labelBar, u"FirmwareUpdaterInfoPanelLabel");
        // Set before the text, so the label's height follows the long text it is given next.
        info->setHeightFollowsText(true);
        info->setText(kLongestText);

        // With RightToLeft the first child sits at the far end, so quit, added first, ends up to
        // the right of action.
        auto buttons = bar(*body, u"FirmwareUpdaterButtonPanel", Bar::RightToLeft);
        quit = add<Button>(*buttons, u"FirmwareUpdaterButtonQuit");
        quit->setText(u"QUIT");
        action = add<Button>(*buttons, u"FirmwareUpdaterButtonAction");
        action->setText(u"UPDATE");
        action->setAttribute("hasFocus", "true");

        // The About overlay, hidden until asked for.
        auto overlay = add<Button>(*root, u"FirmwareUpdaterOverlay");
        overlay->setText(u"");
        overlay->setVisible(false);
        auto overlayPanel = bar(*overlay, u"FirmwareUpdaterOverlayPanel", Bar::TopToBottom);
        label(*overlayPanel, u"FirmwareUpdaterAboutTitle", u"TARN SERIES FIRMWARE UPDATER");
        auto infos = bar(*overlayPanel, u"FirmwareUpdaterAboutInfos", Bar::TopToBottom);
        // Nine labels, each with an empty id, styled through the bar that contains them.
        for (const char16_t* line :
             {u"Version 1.1.2", u"Copyright", u"All rights reserved", u"www.example.com",
              u"Licences", u"Support", u"Credits", u"Build", u"Thanks"})
            label(*infos, u"", line);
    }
};

} // namespace VWL::TestSupport
