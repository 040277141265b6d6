// How headless settings code reaches the user: a small interface the GUI implements with message boxes
// and the user message log; tests install a recording one. Without a GUI the lines go to the program log.
#pragma once
#include <map>
#include <memory>
#include <wx/string.h>

class ErrorPresenterIF
{
public:
    virtual ~ErrorPresenterIF() = default;
    /// An error the user must acknowledge (a message box in the GUI).
    virtual void showError(const wxString& caption, const wxString& text) = 0;
    /// What a command did that the user must see (where it wrote a file): a message box in the GUI. The
    /// default writes it as a line of the user message log.
    virtual void showInfo(const wxString& caption, const wxString& text)
    {
        userLog(0, caption + ": " + text);
    }
    /// One line of the user message log; type 2 is an error line.
    virtual void userLog(int type, const wxString& text) = 0;
    /// A catalogue message by name, its placeholders filled from `params`.
    virtual void userMessage(const wxString& name, const std::map<wxString, wxString>& params) = 0;
};

/// Process-wide presenter; the default one writes everything to the program log.
class ErrorPresenter
{
public:
    static ErrorPresenterIF& get();

    /// Installs a presenter for the life of this object and restores the previous one afterwards.
    class Scoped
    {
    public:
        explicit Scoped(ErrorPresenterIF& presenter);
        ~Scoped();
        Scoped(const Scoped&) = delete;
        Scoped& operator=(const Scoped&) = delete;

    private:
        ErrorPresenterIF* m_previous;
    };

    /// Installs the application's presenter for the rest of the run (not owned).
    static void install(ErrorPresenterIF* presenter);
};
