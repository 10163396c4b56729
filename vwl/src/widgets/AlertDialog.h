#pragma once

#include "gp/src/common/Alert.h"

#include <memory>
#include <vector>

namespace VWL {

class Button;
class Label;
class ManagerContainer;
class MultilineLabel;

// The foundation's alert as a real dialog: a small modal window drawn with the
// toolkit (icon, wrapped text, the layout's buttons with the default one
// marked), transient for the program's main window. It runs its own loop:
// the other windows take no input meanwhile but keep ticking and painting.
// Enter presses the marked button, Tab moves the mark, Escape answers No or
// Cancel where the layout has one, the close box likewise.
class AlertDialog {
public:
    AlertDialog(const GP::tAlertRequest& request, ManagerContainer& resources);
    ~AlertDialog();
    AlertDialog(const AlertDialog&) = delete;
    AlertDialog& operator=(const AlertDialog&) = delete;

    // Shows the dialog and waits for the answer; the default answer when no window can be made.
    int run();

    // The answer Escape and the close box give: No or Cancel when the layout has one, else nothing.
    static bool escapeAnswer(int layout, int& answer);
    // The foundation's provider: a dialog on the UI thread; elsewhere the text
    // on standard error and the default answer.
    static GP::AlertHandler provider(ManagerContainer& resources);

    class DialogWindow;

private:
    friend class DialogWindow;
    void answer(int answer);
    bool handleKey(int key);
    void markButton(std::size_t index);

    GP::tAlertRequest request_;
    ManagerContainer& resources_;
    std::vector<GP::eAlertAnswer> answers_;
    std::vector<std::shared_ptr<Button>> buttons_;
    std::size_t marked_ = 0;
    int answer_ = GP::kAnswerOK;
    bool answered_ = false;
    std::unique_ptr<DialogWindow> window_;
};

} // namespace VWL
