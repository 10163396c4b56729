/*
 * Builds and runs a modal alert from a request. run parses the dialog's stylesheet, assembles a
 * body bar with the icon and wrapped text above a button bar, and measures the text before the
 * window is created. It then pumps the UI message loop itself until an answer is set, the request
 * is withdrawn, or the loop ends. DialogWindow sends keys and the close box to handleKey and
 * answer, and button clicks reach answer through their signals. markButton keeps each button's
 * "hasFocus" attribute in step with marked_, which the stylesheet's [hasFocus=true] rule turns
 * into the focus picture.
 */
#include "vwl/src/widgets/AlertDialog.h"

#include "uia/src/Application.h"
#include "uia/src/Events.h"
#include "uia/src/MessageLoop.h"
#include "uia/src/StandaloneWindow.h"
#include "uia/src/WindowBase.h"
#include "vwl/src/style/ManagerContainer.h"
#include "vwl/src/style/StyleParser2.h"
#include "vwl/src/style/StyleSet.h"
#include "vwl/src/widgets/Bar.h"
#include "vwl/src/widgets/Button.h"
#include "vwl/src/widgets/Label.h"
#include "vwl/src/widgets/MultilineLabel.h"
#include "vwl/src/widgets/Window.h"

#include <cstdio>

namespace VWL {

namespace {

// The dialog's own look, in the updater's colours, fonts and buttons.
constexpr char kDialogStyles[] = R"(
Bar#AlertDialog { background-color: rgb( 242, 242, 242 ); margin: 14px; spacing: 14px; }
Bar#AlertBody { background-color: no; spacing: 12px; }
Label#AlertIcon { width: 32px; height: 32px; background-color: no; background-border-color: no;
    foreground-color: rgba( 22, 52, 74, 230 ); font-name: url( "raldo.ttf" ); font-size: 28;
    horizontal-alignment: center; vertical-alignment: top; }
Label#AlertIcon[icon=error] { foreground-color: rgb( 178, 34, 34 ); }
Label#AlertIcon[icon=warning] { foreground-color: rgb( 196, 128, 0 ); }
MultilineLabel#AlertText { width: 330px; background-color: no; background-border-color: no;
    foreground-color: rgba( 16, 35, 49, 230 ); font-name: url( "raldo.ttf" ); font-size: 12; }
Bar#AlertButtons { background-color: no; height: 33px; spacing: 7; }
Button.AlertButton { image: url( "button_forward_FU.png" ); animations: 7; margin-top: 1px;
    picture-includes-margin: true; margin-left: -1px; horizontal-alignment: center; vertical-alignment: center;
    font-name: url( "raldo.ttf" ); font-size: 13; foreground-color: rgba( 16, 35, 49, 230 ); }
Button.AlertButton[hasFocus=true] { image: url( "button_forward_focus_FU.png" ); animations: 7;
    picture-includes-margin: true; }
Button.AlertButton:down { animation-index: 2; }
Button.AlertButton:over { animation-index: 4; foreground-color: rgb( 70, 100, 122 ); }
)";

// These must agree with the px values in kDialogStyles (margin 14, icon 32, body spacing 12, text
// width 330, button bar height 33); changing one side alone breaks the window size.
constexpr int kMargin = 14;
constexpr int kIconSize = 32;
constexpr int kTextWidth = 330;
constexpr int kButtonHeight = 33;
// 14 + 32 + 12 + 330 + 14 = 402 pixels of client width.
constexpr int kDialogWidth = kMargin + kIconSize + 12 + kTextWidth + kMargin;

// Any answer not listed, including OK, is labelled "OK".
const char16_t* buttonText(GP::eAlertAnswer answer) {
    switch (answer) {
    case GP::kAnswerCancel:
        return u"CANCEL";
    case GP::kAnswerYes:
        return u"YES";
    case GP::kAnswerNo:
        return u"NO";
    case GP::kAnswerAbort:
        return u"ABORT";
    case GP::kAnswerRetry:
        return u"RETRY";
    case GP::kAnswerIgnore:
        return u"IGNORE";
    default:
        return u"OK";
    }
}

struct tIcon {
    const char16_t* text;
    const char* look;
};

// The look string becomes the label's "icon" attribute; only error and warning have stylesheet
// rules, so the other icons keep the base AlertIcon colour.
tIcon iconOf(int icon) {
    switch (icon) {
    case GP::kIconError:
        return {u"\u00d7", "error"};
    case GP::kIconWarning:
        return {u"!", "warning"};
    case GP::kIconQuestion:
        return {u"?", "question"};
    case GP::kIconInformation:
        return {u"i", "information"};
    default:
        return {u"", "none"};
    }
}

// The mouse test is a range from kMouseDownEvent to kMouseWheelEvent and relies on the order of
// those constants. Close counts as input, so other windows cannot be closed while the dialog runs.
bool isInput(int eventCode) {
    return (eventCode >= UIA::kMouseDownEvent && eventCode <= UIA::kMouseWheelEvent) ||
           eventCode == UIA::kKeyDownEvent || eventCode == UIA::kKeyUpEvent ||
           eventCode == UIA::kCloseEvent;
}

} // namespace

class AlertDialog::DialogWindow : public Window<UIA::StandaloneWindow> {
public:
    explicit DialogWindow(AlertDialog& dialog) : dialog_(dialog) {}
    // A key the dialog handles is followed by update() so the moved mark or new state is drawn;
    // other keys go to the base window.
    bool handleEvent(int eventCode, void* data) override {
        if (eventCode == UIA::kKeyDownEvent && data &&
            dialog_.handleKey(static_cast<UIA::tKeyEvent*>(data)->key)) {
            update();
            return true;
        }
        if (eventCode == UIA::kCloseEvent) {
            // The close box answers as Escape does; without such an answer it does nothing.
            int answer = 0;
            if (escapeAnswer(dialog_.request_.layout, answer))
                dialog_.answer(answer);
            // The flag carried by the close event is set to false, and the event is reported
            // handled so the base handler never sees it.
            if (data)
                *static_cast<bool*>(data) = false;
            return true;
        }
        return Window<UIA::StandaloneWindow>::handleEvent(eventCode, data);
    }

private:
    AlertDialog& dialog_;
};

// An out-of-range default index marks the first button. answer_ starts as the marked button's
// answer, which is what run returns when no window is shown.
AlertDialog::AlertDialog(const GP::tAlertRequest& request, ManagerContainer& resources)
    : request_(request), resources_(resources), answers_(GP::alertButtons(request.layout)),
      marked_(GP::defaultButtonIndex(request.layout, request.defaultButton)) {
    if (marked_ >= answers_.size())
        marked_ = 0;
    answer_ = answers_[marked_];
}

AlertDialog::~AlertDialog() = default;

// Takes the first No or Cancel in the layout's button order; a layout with neither leaves answer
// untouched.
bool AlertDialog::escapeAnswer(int layout, int& answer) {
    for (GP::eAlertAnswer a : GP::alertButtons(layout))
        if (a == GP::kAnswerNo || a == GP::kAnswerCancel) {
            answer = a;
            return true;
        }
    return false;
}

void AlertDialog::answer(int answer) {
    answer_ = answer;
    answered_ = true;
}

void AlertDialog::markButton(std::size_t index) {
    marked_ = index;
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setAttribute("hasFocus", i == marked_ ? "true" : "false");
}

// Escape is consumed even when the layout gives it no answer. Buttons are indexed as in answers_,
// not by screen position. Left with three buttons and mark 0 gives (0 + 3 - 1) % 3 = 2.
bool AlertDialog::handleKey(int key) {
    switch (key) {
    case UIA::kKeyReturn:
    case UIA::kKeySpace:
        answer(answers_[marked_]);
        return true;
    case UIA::kKeyEscape: {
        int escape = 0;
        if (escapeAnswer(request_.layout, escape))
            answer(escape);
        return true;
    }
    case UIA::kKeyTab:
    case UIA::kKeyRight:
        markButton((marked_ + 1) % buttons_.size());
        return true;
    case UIA::kKeyLeft:
        markButton((marked_ + buttons_.size() - 1) % buttons_.size());
        return true;
    default:
        return false;
    }
}

// Off the UI thread, or without a loop, it returns the default answer without building anything.
int AlertDialog::run() {
    UIA::MessageLoop* loop = UIA::MessageLoop::ui();
    if (!loop || !loop->isLoopThread())
        return answer_;

    StyleParser2 parser(&resources_);
    parser.processString(kDialogStyles);
    auto styles = std::make_shared<StyleSet>();
    // Passing the resources lets the url() pictures and fonts in the sheet be resolved.
    styles->setRules(parser.takeStyles(), &resources_);

    auto root = std::make_shared<Bar>();
    root->setName(u"AlertDialog");
    root->setAccessibleRole(AccessibleRole::kAlert);
    root->setLayout(Bar::TopToBottom);
    auto body = std::make_shared<Bar>();
    root->addChild(body, u"AlertBody");
    body->setLayout(Bar::LeftToRight);
    auto icon = std::make_shared<Label>();
    body->addChild(icon, u"AlertIcon");
    const tIcon look = iconOf(request_.icon);
    icon->setText(look.text);
    icon->setAttribute("icon", look.look);
    auto text = std::make_shared<MultilineLabel>();
    body->addChild(text, u"AlertText");
    text->setText(request_.text);
    text->setHeightFollowsText(true);
    auto buttonBar = std::make_shared<Bar>();
    root->addChild(buttonBar, u"AlertButtons");
    buttonBar->setLayout(Bar::RightToLeft);
    // The bar runs right to left: the last button is added first.
    buttons_.resize(answers_.size());
    // Counts i down from the last answer to 0, but stores each button at buttons_[i], so indices
    // still follow answers_.
    for (std::size_t i = answers_.size(); i-- > 0;) {
        auto button = std::make_shared<Button>();
        buttonBar->addChild(button, u"AlertButton");
        button->setText(buttonText(answers_[i]), "AlertButton");
        const int answer = answers_[i];
        // Each slot captures its own answer by value; the click only records it, and the loop
        // below notices answered_.
        button->clicked.connect([this, answer](tSignalData*) { this->answer(answer); });
        buttons_[i] = button;
    }
    // Sets the initial "hasFocus" attributes before the first style pass.
    markButton(marked_);

    window_ = std::make_unique<DialogWindow>(*this);
    window_->setStyleSet(styles);
    window_->setRootWidget(root);
    // Lay out once before the window exists, to know how tall the wrapped text is.
    window_->setClientSize({kDialogWidth, 400});
    // The first pass attaches the widgets to the pane, the second wraps the text for its width.
    window_->runUpdatePass();
    text->rewrap();
    window_->runUpdatePass();
    // The body is at least as tall as the icon. With text 50 tall, height = 14 + 50 + 14 + 33 + 14
    // = 125.
    const int bodyHeight = std::max(kIconSize, text->height());
    const int height = kMargin + bodyHeight + kMargin + kButtonHeight + kMargin;
    body->setSize(kDialogWidth - 2 * kMargin, bodyHeight);
    // Their visible parts follow the taller body only when they are laid out again.
    icon->requestLayout();
    text->requestLayout();

    UIA::tWindowCreateParams params;
    params.flags = UIA::kSizeGiven | UIA::kSizeIsClientSize | UIA::kTitleGiven;
    params.title = request_.caption;
    params.right = kDialogWidth;
    params.bottom = height;
    UIA::Application* application = UIA::Application::current();
    // The dialog is given a parent only when a main window exists and is already created.
    UIA::WindowBase* owner = application ? application->mainWindow() : nullptr;
    if (owner && owner->isCreated()) {
        params.flags |= UIA::kParentGiven;
        params.parent = owner->handle();
    }
    // If creation fails, the default answer from the constructor is returned.
    if (!window_->create(params, UIA::kNormalWindow,
                         UIA::kStyleCaption | UIA::kStyleSystemMenu | UIA::kStylePopup,
                         UIA::kExStyleModalDialog))
        return answer_;
    // Set again after creation with the measured height, since creation may change the client
    // area.
    window_->setClientSize({kDialogWidth, height});
    window_->show();
    window_->raise();

    // Our own loop: every message is handled as usual (the other windows keep
    // ticking and painting, the worker's news arrives), except input for them.
    while (!answered_) {
        // Ticks keep coming while the dialog is open, so this is looked at often.
        if (request_.withdrawn && request_.withdrawn()) {
            // A withdrawn request answers with the layout's default button, not the one currently
            // marked.
            answer_ = answers_[GP::defaultButtonIndex(request_.layout, request_.defaultButton)];
            break;
        }
        UIA::tMessage message;
        // getMessage failing means the loop is ending; re-posting the quit lets the caller's loop
        // see it too.
        if (!loop->getMessage(message)) {
            loop->postQuit(); // the outer loop's to end on
            break;
        }
        // Input aimed at another window is dropped. A click or close there raises the dialog
        // instead. Messages without a target are dispatched as usual.
        if (message.target && message.target != window_.get() && isInput(message.eventCode)) {
            if (message.eventCode == UIA::kMouseDownEvent || message.eventCode == UIA::kCloseEvent)
                window_->raise();
            continue;
        }
        loop->dispatch(message);
    }
    // The window is destroyed and the buttons released before returning, so no widget outlives the
    // dialog object.
    window_->destroy();
    window_.reset();
    buttons_.clear();
    return answer_;
}

GP::AlertHandler AlertDialog::provider(ManagerContainer& resources) {
    // resources is captured by reference, so the container must outlive the returned handler.
    return [&resources](const GP::tAlertRequest& request) {
        UIA::MessageLoop* loop = UIA::MessageLoop::ui();
        if (!loop || !loop->isLoopThread()) {
            // Not the UI thread: no window can be shown from here.
            std::fprintf(stderr, "%s: %s\n", GP::toUtf8(request.caption).c_str(),
                         GP::toUtf8(request.text).c_str());
            const auto answers = GP::alertButtons(request.layout);
            // Same default as the constructor gives, without clamping the index.
            return int(answers[GP::defaultButtonIndex(request.layout, request.defaultButton)]);
        }
        AlertDialog dialog(request, resources);
        return dialog.run();
    };
}

} // namespace VWL
