/*
 * Makes the updater's fixed-size main window, either empty or with the wizard as its root. It
 * routes keys: F1, Ctrl+K and Ctrl+H become application commands, and other keys go to the wizard.
 * An action given to whenFirstShown runs once, after the base class has handled the first paint.
 */
#include "app/gui/UpdaterMainWindow.h"

#include "uia/src/Application.h"
#include "uia/src/Events.h"
#include "uia/src/WindowCreateParams.h"
#include "vwl/src/style/StyleSet.h"
#include "wizard/UpdateWizardMainWidget.h"

#include <utility>

namespace {

// There is no sizing border or maximize box, so the window keeps its fixed client size; the
// minimize box stays.
constexpr std::uint32_t kMainWindowStyle =
    UIA::kStyleCaption | UIA::kStyleSystemMenu | UIA::kStyleMinimizeBox | UIA::kStyleClipChildren;

} // namespace

std::unique_ptr<UpdaterMainWindow>
UpdaterMainWindow::open(std::shared_ptr<UpdateWizardMainWidget> wizard,
                        std::shared_ptr<const VWL::StyleSet> styles, const GP::String& title,
                        double scale) {
    auto window = openEmpty(title, scale);
    if (window)
        window->setContent(std::move(wizard), std::move(styles));
    return window;
}

std::unique_ptr<UpdaterMainWindow> UpdaterMainWindow::openEmpty(const GP::String& title,
                                                                double scale) {
    auto window = std::make_unique<UpdaterMainWindow>();
    UIA::tWindowCreateParams params;
    // kSizeIsClientSize makes right and bottom the client area, 627 x 335, with the frame added
    // around it.
    params.flags = UIA::kTitleGiven | UIA::kSizeGiven | UIA::kSizeIsClientSize;
    params.title = title;
    params.right = kClientSize.width;
    params.bottom = kClientSize.height;
    params.scale = scale;
    // On failure the unique_ptr destroys the half-made window and null is returned.
    if (!window->create(params, UIA::kNormalWindow, kMainWindowStyle))
        return nullptr;
    return window;
}

void UpdaterMainWindow::setContent(std::shared_ptr<UpdateWizardMainWidget> wizard,
                                   std::shared_ptr<const VWL::StyleSet> styles) {
    // setName must come before setRootWidget, which moves the pointer out of wizard; wizard_ keeps
    // its own copy for handleKey.
    wizard_ = wizard;
    setStyleSet(std::move(styles));
    // The stylesheet styles the root by this id.
    wizard->setName(u"FirmwareUpdaterMainWidget");
    setRootWidget(std::move(wizard));
}

bool UpdaterMainWindow::handleEvent(int eventCode, void* data) {
    if (eventCode == UIA::kKeyDownEvent && data) {
        const auto& key = *static_cast<UIA::tKeyEvent*>(data);
        if (handleKey(key.key, key.modifiers, key.text)) {
            // A taken key repaints at once, since the command or the wizard may have changed what
            // is shown.
            update();
            return true;
        }
    }
    const bool handled = VWL::Window<UIA::StandaloneWindow>::handleEvent(eventCode, data);
    // This runs after the base class has painted, so the frame is on screen. exchange empties
    // firstShown_ before the call, so the action runs once even if it re-enters.
    if (eventCode == UIA::kPaintEvent && firstShown_)
        std::exchange(firstShown_, nullptr)();
    return handled;
}

bool UpdaterMainWindow::handleKey(int key, unsigned modifiers, const GP::String& text) {
    UIA::Application* application = UIA::Application::current();
    std::uint32_t command = 0;
    if (key == UIA::kKeyF1 && !(modifiers & (UIA::kControlModifier | UIA::kAltModifier)))
        command = UIA::kShowAboutCommand;
    else if ((modifiers & UIA::kControlModifier) && text.size() == 1) {
        // Control keys type their control character; the letter is what the user pressed.
        const char16_t c = text[0] < 32 ? char16_t(text[0] + 'a' - 1) : char16_t(text[0] | 0x20);
        // For Ctrl+K the text is the control character 11, and 11 + 'a' - 1 gives 'k'; where the
        // text is the letter itself, 'K' | 0x20 also gives 'k'.
        if (c == u'k')
            command = UIA::kOpenKnowledgeBaseCommand;
        else if (c == u'h')
            command = UIA::kOpenHomePageCommand;
    }
    // With no current application, a command key falls through to the wizard.
    if (command && application)
        return application->handleEvent(UIA::kCommandEvent, &command);
    return wizard_ && wizard_->handleKey(key, modifiers);
}
