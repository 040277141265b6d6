// The project wizard frame: its title, its one empty page without neighbours, and the page in the page
// area only when asked.
#include "wizards/setup/NewProjectWizard.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/sizer.h>

TEST(NewProjectWizard, HoldsOneEmptyPageInItsPageAreaWhenAsked)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "main");
    for (bool addPage : {true, false})
    {
        auto* wizard = new NewProjectWizard(frame, addPage);
        EXPECT_EQ(wizard->GetTitle(), "Quor New Project Wizard");
        wxWizardPageSimple* page = wizard->GetFirstPage();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->GetParent(), wizard);
        EXPECT_EQ(page->GetPrev(), nullptr);
        EXPECT_EQ(page->GetNext(), nullptr);
        EXPECT_TRUE(page->GetChildren().empty());
        EXPECT_EQ(wizard->GetPageAreaSizer()->GetItem(page) != nullptr, addPage);
        wizard->Destroy();
    }
    frame->Destroy();
}
