/*
 * Fills and places the About overlay, a floating button that holds a centred panel. build creates
 * the panel's labels and bars once. showOver sizes the overlay to a given rectangle and centres
 * the panel through the overlay's margins. layout arranges the panel again on every pass.
 */
#include "wizard/AboutOverlay.h"

#include "vwl/src/widgets/Bar.h"
#include "vwl/src/widgets/Label.h"

void AboutOverlay::build(const tTexts& texts) {
    // The overlay button shows no text of its own, only its children.
    setText(u"");
    // Floating, so the parent's layout neither places nor stretches it; it stays hidden until
    // showOver.
    setFloating(true);
    setVisible(false);

    panel_ = std::make_shared<VWL::Bar>();
    addChild(panel_, u"FirmwareUpdaterOverlayPanel");
    panel_->setLayout(VWL::Bar::TopToBottom, "Panel");

    title_ = std::make_shared<VWL::Label>();
    panel_->addChild(title_, u"FirmwareUpdaterAboutTitle");
    title_->setText(texts.title);
    // Titles longer than kLongTitle (36) get an attribute that styles can match.
    if (texts.title.size() > kLongTitle)
        title_->setAttribute("titleLength", "large");

    auto infos = std::make_shared<VWL::Bar>();
    panel_->addChild(infos, u"FirmwareUpdaterAboutInfos");
    infos->setLayout(VWL::Bar::LeftToRight, "Panel");

    version_ = std::make_shared<VWL::Label>();
    infos->addChild(version_, u"FirmwareUpdaterAboutVersion");
    // Shown as the application name, a space, then the version.
    version_->setText(GP::formatText(u"%1% %2%", {texts.applicationName, texts.version}));

    copyright_ = std::make_shared<VWL::Label>();
    infos->addChild(copyright_, u"FirmwareUpdaterAboutCopyright");
    copyright_->setText(texts.rightsLine);

    firmwareRevision_ = std::make_shared<VWL::Label>();
    panel_->addChild(firmwareRevision_, u"FirmwareUpdaterAboutFirmwareRevision");
    // Left empty here; it is reachable through firmwareRevisionLabel().
    firmwareRevision_->setText(u"");

    contributors_ = std::make_shared<VWL::Bar>();
    panel_->addChild(contributors_, u"FirmwareUpdaterAboutContributors");
    contributors_->setLayout(VWL::Bar::TopToBottom, "Panel");
    // All five lines get a label, empty ones too; each is disabled, so styles can match them by
    // state.
    for (const GP::String& line : texts.contributors) {
        auto label = std::make_shared<VWL::Label>();
        contributors_->addChild(label, u"FirmwareUpdaterAboutContributorsLine");
        label->setText(line);
        label->setEnabled(false);
    }
}

void AboutOverlay::showOver(int x, int y, int width, int height) {
    setPosition(x, y);
    setSize(width, height);
    // The odd pixel goes right and below: a width of 801 gives left (801 - 450) / 2 = 175 and
    // right 801 - 450 - 175 = 176.
    const int left = (width - kPanelWidth) / 2;
    const int right = width - kPanelWidth - left;
    const int top = (height - kPanelHeight) / 2;
    const int bottom = (height - kPanelHeight) - top;
    setMargins(left, top, right, bottom);
    // Arranged now with the new margins, so the panel is in place before the overlay becomes
    // visible.
    arrangeChildren(VWL::Bar::LeftToRight, 0);
    setVisible(true);
}

void AboutOverlay::hide() {
    setVisible(false);
}

void AboutOverlay::layout() {
    arrangeChildren(VWL::Bar::LeftToRight, 0);
}
