/*
 * Hands start-up registration to the editor class, which registers its own creator.
 */
#include "editors/CurveEditors.h"

#include "editors/CurveEditor.h"

void InstallCurveEditors()
{
    CurveEditor::RegisterCreator();
}
