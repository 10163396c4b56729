#include "updater/TARNUpdaterTexts.h"
#include "vwl/src/accessibility/AccessibilityObserver.h"
#include "vwl/src/accessibility/AccessibleTree.h"
#include "vwl/src/widgets/Button.h"
#include "wizard/AboutOverlay.h"
#include "wizard/tests/WizardFixture.h"

#include <gtest/gtest.h>

namespace {

using VWL::AccessibleTree::eKind;

const char* kindName(eKind kind) {
    switch (kind) {
    case eKind::kPanel:
        return "panel";
    case eKind::kDialog:
        return "dialog";
    case eKind::kAlert:
        return "alert";
    case eKind::kPushButton:
        return "push button";
    case eKind::kLabel:
        return "label";
    }
    return "?";
}

// The accessible tree under `widget` as a screen reader lists it, one line an object.
void describeAccessible(const VWL::Widget& widget, int depth, std::string& out) {
    std::vector<VWL::Widget*> children;
    VWL::AccessibleTree::childrenOf(widget, children);
    for (VWL::Widget* child : children) {
        eKind kind = eKind::kPanel;
        VWL::AccessibleTree::kindOf(*child, kind);
        out += std::string(std::size_t(depth) * 2, ' ') + kindName(kind) + " '" +
               GP::toUtf8(VWL::AccessibleTree::nameOf(*child)) + "'";
        const auto states = VWL::AccessibleTree::statesOf(*child);
        if (states.focused)
            out += " focused";
        if (!states.enabled)
            out += " disabled";
        if (VWL::Widget* caption = VWL::AccessibleTree::labelledBy(*child))
            out += " labelled-by '" + GP::toUtf8(VWL::AccessibleTree::nameOf(*caption)) + "'";
        out += "\n";
        describeAccessible(*child, depth + 1, out);
    }
}

class WizardAccessibilityTest : public WizardFixture {
protected:
    std::string tree() {
        std::string out;
        describeAccessible(*wizard, 0, out);
        return out;
    }
};

// Everything the observer hears of the window, in order.
struct RecordingObserver : VWL::AccessibilityObserver {
    std::vector<std::string> heard;
    void windowCreated(VWL::Pane&, UIA::EventTarget&, const GP::String& title) override {
        heard.push_back("created " + GP::toUtf8(title));
    }
    void windowDestroyed(VWL::Pane&) override { heard.push_back("destroyed"); }
    void windowActivated(VWL::Pane&, bool active) override {
        heard.push_back(active ? "activated" : "deactivated");
    }
    void paneUpdated(VWL::Pane&) override {
        if (heard.empty() || heard.back() != "updated")
            heard.push_back("updated");
    }
};

} // namespace

// Bars are only layout: the reader gets the texts and buttons in reading
// order, each value labelled by its caption, empty picture places left out.
TEST_F(WizardAccessibilityTest, TheTreeIsTheVisibleTextsAndButtons) {
    start();
    ASSERT_EQ(stateName(), "UpdateAvailable");
    EXPECT_EQ(tree(), "label 'TARN SERIES FIRMWARE UPDATER'\n"
                      "  push button 'About'\n"
                      "label '69' labelled-by 'Newest Firmware'\n"
                      "label 'Newest Firmware'\n"
                      "label '68' labelled-by 'Installed Firmware'\n"
                      "label 'Installed Firmware'\n"
                      "label 'TN49B1001' labelled-by 'Serial Number'\n"
                      "label 'Serial Number'\n"
                      "label 'A firmware update is available for your TARN SERIES Keyboard. To "
                      "update the firmware now, click UPDATE. To update the firmware later, "
                      "click QUIT.'\n"
                      "push button 'UPDATE' focused\n"
                      "push button 'QUIT'\n");
    EXPECT_FALSE(VWL::AccessibleTree::isBusy(*window));
}

// The About overlay comes as a dialog over everything; a click cannot reach
// the buttons under it, and its own click lands on a part not covered by its panel.
TEST_F(WizardAccessibilityTest, AboutIsADialogThatCoversTheWindow) {
    start();
    UIA::tPoint point;
    ASSERT_TRUE(VWL::AccessibleTree::clickPoint(wizard->actionButton(), point));
    wizard->onAbout();
    window->update();
    const std::string described = tree();
    EXPECT_NE(described.find(
                  "dialog 'TARN SERIES FIRMWARE UPDATER'\n  label 'TARN SERIES FIRMWARE UPDATER'\n"
                  "  label 'TRN Firmware Updater 1.1.2 (R110)'\n"),
              std::string::npos)
        << described;
    EXPECT_NE(described.find("  label 'One' disabled\n"), std::string::npos) << described;
    EXPECT_FALSE(VWL::AccessibleTree::clickPoint(wizard->actionButton(), point));
    ASSERT_TRUE(VWL::AccessibleTree::clickPoint(wizard->overlay(), point));
    EXPECT_EQ(window->widgetAt(point), &wizard->overlay());
}

// While the wheel turns the window is busy and the hidden buttons are gone.
TEST_F(WizardAccessibilityTest, UpdatingIsBusyWithoutButtons) {
    start();
    click(wizard->actionButton());
    ASSERT_EQ(stateName(), "Updating");
    window->update();
    EXPECT_TRUE(VWL::AccessibleTree::isBusy(*window));
    const std::string described = tree();
    EXPECT_EQ(described.find("push button 'UPDATE'"), std::string::npos) << described;
    EXPECT_EQ(described.find("push button 'QUIT'"), std::string::npos) << described;
    logic.finishUpdate(1);
    tick(2);
    ASSERT_EQ(stateName(), "Finished");
    EXPECT_FALSE(VWL::AccessibleTree::isBusy(*window));
    EXPECT_NE(tree().find("push button 'FINISH' focused\n"), std::string::npos) << tree();
}

// The observer hears of the window with its title and of every update pass.
TEST_F(WizardAccessibilityTest, TheObserverFollowsTheWindow) {
    RecordingObserver observer;
    VWL::setAccessibilityObserver(&observer);
    start();
    click(wizard->actionButton());
    window.reset();
    VWL::setAccessibilityObserver(nullptr);
    ASSERT_GE(observer.heard.size(), 3u);
    EXPECT_EQ(observer.heard.front(), "created TRN Firmware Updater");
    EXPECT_EQ(observer.heard[1], "updated");
    EXPECT_EQ(observer.heard.back(), "destroyed");
}

// A screen reader support started once the window is on the screen hears of
// it then, as if it had been there from the window's start.
TEST_F(WizardAccessibilityTest, AnObserverInstalledLaterHearsOfTheWindowsThatExist) {
    start();
    RecordingObserver observer;
    VWL::setAccessibilityObserver(&observer);
    EXPECT_EQ(observer.heard, std::vector<std::string>{"created TRN Firmware Updater"});
    click(wizard->actionButton());
    window.reset();
    VWL::setAccessibilityObserver(nullptr);
    EXPECT_EQ(observer.heard.back(), "destroyed");

    // A window gone before the support started is not heard of.
    RecordingObserver late;
    VWL::setAccessibilityObserver(&late);
    VWL::setAccessibilityObserver(nullptr);
    EXPECT_TRUE(late.heard.empty()) << late.heard.front();
}
