// WizardLinkLoan: the link a firmware wizard takes from its own traffic while it is open, and gives back
// once, as it found it. The wizard stops the link as it opens; its pages give it back as they end (an upload
// that failed, the user's Cancel on any page). A link given back already, or one that came back by another
// road (a finish that starts detection anew), is left alone: a second resume of a running link drops the ECU
// it has found and connects it again.
#pragma once

class QuorDeviceControllerBase;
class wxWindow;

class WizardLinkLoan
{
public:
    explicit WizardLinkLoan(QuorDeviceControllerBase* link) : m_link(link) {}
    WizardLinkLoan(const WizardLinkLoan&) = delete;
    WizardLinkLoan& operator=(const WizardLinkLoan&) = delete;

    /// Stops the link for the wizard, noting whether it ran its own traffic: a link switched off or given up
    /// stays so when the wizard gives it back.
    void take();
    /// Resumes the link when the wizard took it and has not given it back since, and it does not run its own
    /// traffic again by now; nothing otherwise.
    void giveBack();
    /// The link came back by the wizard's other road (its finish started it anew): nothing is owed.
    void givenBack() { m_taken = false; }
    bool taken() const { return m_taken; }

    /// What a wizard that lends its link gives its pages.
    class Holder
    {
    public:
        virtual WizardLinkLoan& linkLoan() = 0;

    protected:
        ~Holder() = default;
    };
    /// Gives the link back through the loan of the wizard `page` sits in; a page outside such a wizard
    /// resumes `link` itself.
    static void giveBackFrom(wxWindow* page, QuorDeviceControllerBase* link);

private:
    QuorDeviceControllerBase* m_link;
    bool m_taken = false;
};
