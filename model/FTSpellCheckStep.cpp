// The spell-check step of text components.

#include "model/FTSpellCheckStep.h"

#include "model/FTModelLinks.h"
#include "model/FTModelNotifications.h"
#include "text/CCSpellChecker.h"

FTSpellCheckStep &FTSpellCheckStep::installed()
{
    static FTSpellCheckStep step;
    return step;
}

// Either opens the component for editing at a misspelling and ends there, or queues the step that
// moves the check on.
void FTSpellCheckStep::run(CFTComponent *component, const QString &text)
{
    const FTSpellCheckStep &step = installed();
    int found = -1;
    if (step.firstMisspelledWord) {
        // An installed function takes precedence over the shared checker. With neither, nothing is
        // found and the check moves on.
        found = step.firstMisspelledWord(text);
    } else if (const CCSpellChecker *checker = CCSpellChecker::shared(); checker && checker->isValid()) {
        const CCTextRange range = checker->checkSpellingOfString(text, 0);
        found = range.isEmpty() ? -1 : range.location;
    }
    if (found >= 0 && step.startEditing) {
        step.startEditing(component);
        return;
    }
    // Also reached when a misspelling is found but no editing function is installed.
    postFTNextStepForCheckSpelling(component, FTWindowControllerForComponent(component));
}
