/*
 * Routes each hook's request through one opener shared by the whole program, which must be
 * registered before any request can succeed.
 */
#include "widgets/QuorWidgetBaseEditor.h"

#include <utility>

namespace {
QuorWidgetBaseEditor::Opener& editorOpener()
{
    static QuorWidgetBaseEditor::Opener opener;
    return opener;
}
} // namespace

int QuorWidgetBaseEditor::ShowEditor(QUORGaugeDesc* desc)
{
    if (!m_widget || !editorOpener())
        return -1;
    editorOpener()(m_widget, desc);
    return 1;
}

QuorWidgetBaseEditor::Opener QuorWidgetBaseEditor::SetOpener(Opener opener)
{
    std::swap(editorOpener(), opener);
    return opener;
}
