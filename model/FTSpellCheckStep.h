#pragma once

#include <QString>

#include <functional>

class CFTComponent;

// One step of the document-wide spell check on a text component. The text is checked; with a
// misspelled word the component is handed to the editing layer, which opens its editor and
// shows the spelling panel there; otherwise (or when no editing layer is installed) the walk
// goes on with the next component ("FTNextStepForCheckSpelling" to the component's window).
struct FTSpellCheckStep
{
    // The position of the first misspelled word, or -1. Empty: the shared Hunspell checker of
    // the text engine (no dictionary: no misspelled words).
    std::function<int(const QString &text)> firstMisspelledWord;
    std::function<void(CFTComponent *component)> startEditing;

    static FTSpellCheckStep &installed();
    static void run(CFTComponent *component, const QString &text);
};
