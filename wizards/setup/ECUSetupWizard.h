// The ECU setup wizard: a welcome page, the required fuel page, the cylinder order page, the trigger
// settings page and a last page that writes or burns the chosen groups. Every page answers one protocol:
// whether the user may step on, write, write and burn, what to do before the wizard moves on from the page
// in front of it, and what to take from the values the wizard hands it.
#pragma once

#include "common/wxVariantHash.h"
#include "data/STDataMgr.h"
#include "data/symbols/Symbol.h"

#include <wx/wizard.h>

#include <vector>

class GeneralEvent;
class wxCheckBox;
class wxStaticText;

class ECUSetupWizardPageBase : public wxWizardPageSimple
{
public:
    ECUSetupWizardPageBase(wxWizard* wizard, STDataMgrBase* dataMgr);

    /// True when the wizard may step forward from this page; a page that refuses tells the user why.
    virtual bool canStepToNext() const = 0;
    virtual void DoWriteData() = 0;
    virtual void DoBurnData() = 0;
    /// Runs before the wizard moves forward from the page in front of this one.
    virtual void beforeChanging() {}
    /// Takes the values just placed in `m_data`.
    virtual void OnSetData() = 0;
    /// True while the page holds settings the user prepared that the configuration does not hold yet: the
    /// wizard asks before it closes over them.
    virtual bool holdsUnsentData() const { return false; }

    void makeBold(wxStaticText* text, int size);
    /// Measures the page again and grows the wizard to hold it whole, now and once more after the page is
    /// first drawn (GTK applies a bold font or a box's margins only when it lays out a shown window); the
    /// wizard never shrinks, so the pages it holds keep their room.
    void fitWizardToPage();

    wxVariantHash m_data;
    bool m_useConfig = false;
    STDataMgrBase* m_dataMgr;
    wxWizard* m_wizard;

protected:
    /// Posts "E_DONE" with `value` to the wizard, which marks the row of the last page.
    void postDone(int value);
    /// After a page's write: with `burn` the data manager burns, then the page reports `value` done;
    /// nothing when nothing was `written`.
    void reportWrite(bool written, bool burn, int value);
    /// Whether `value`, stored as the symbol's bytes hold it, differs from what the configuration holds;
    /// a value the bytes cannot hold differs.
    bool differsFromConfiguration(const Symbol& symbol, double value) const;

private:
    void fitNow();
    void OnPaint(wxPaintEvent& event);

    bool m_fitWhenDrawn = false;
};

class ECUSetupWelcomePage : public ECUSetupWizardPageBase
{
public:
    explicit ECUSetupWelcomePage(wxWizard* wizard);

    bool canStepToNext() const override { return true; }
    void DoWriteData() override {}
    void DoBurnData() override {}
    void OnSetData() override {}

    wxCheckBox* m_useConfigCheck = nullptr;
};

class ECUSetupWizard : public wxWizard
{
public:
    enum
    {
        WelcomePage = 0,
        InjectorPage = 1,
        CylinderPage = 2,
        TriggerPage = 3,
        FinalizePage = 4
    };

    /// The answers to the question the wizard asks before it closes over settings the ECU has not taken.
    enum
    {
        ID_CLOSE_SEND = 29301,
        ID_CLOSE_BURN = 29302,
        ID_CLOSE_WITHOUT = 29303
    };

    /// An empty wizard without pages, as the class registry creates it.
    ECUSetupWizard() = default;
    /// `symbols` is the ECU description's table; without one the loaded description's table is used.
    ECUSetupWizard(wxWindow* parent, STDataMgrBase* dataMgr, SymbolTable* symbols = nullptr);

    /// The page at `index`; the first page when `index` is out of range (null for an empty wizard).
    ECUSetupWizardPageBase* GetPage(unsigned index) const;
    int GetPageNo(const wxWindow* page) const;
    size_t pageCount() const { return m_pages.size(); }
    void createBitmap(wxBitmap& bitmap);
    SymbolTable* symbols() const { return m_symbols; }
    /// Finish (no page) first asks over settings the ECU has not taken.
    bool ShowPage(wxWizardPage* page, bool goingForward = true) override;
    /// The pages, as the last page's bits, whose group is ticked there and holds settings not sent.
    int unsentPages() const;

private:
    void OnPageChanging(wxWizardEvent& event);
    void OnPageChanged(wxWizardEvent& event);
    void OnCancel(wxWizardEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnGeneralEvent(GeneralEvent& event);

    /// Whether the wizard may close now: with settings the ECU has not taken it asks over itself whether
    /// to send or burn them first, close without them or stay. A close given while it asks is refused.
    bool mayClose();
    /// Writes, or writes and burns, the groups of the pages whose bits `mask` holds.
    void writePages(int mask, bool burn);

    std::vector<ECUSetupWizardPageBase*> m_pages;
    SymbolTable* m_symbols = nullptr;
    bool m_asking = false;

    wxDECLARE_DYNAMIC_CLASS(ECUSetupWizard);
};
