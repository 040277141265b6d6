// ConfigBase over wxFileConfig on one UTF-8 text file, saved atomically.
#pragma once
#include "config/ConfigBase.h"
#include "config/SettingsText.h"

#include <memory>
#include <string>
#include <vector>

class wxFileConfig;

/// How every store over the settings library reads its file (the settings files, the preferences, the races
/// cache): its lines made ones the library takes without an assertion (SettingsText's conversion), the
/// user told once a run of a line it could not take, naming the file and the line, and a file whose save
/// would leave lines out kept aside as it was before the first save over it. Every store takes the mark
/// in front of its file by one rule (SettingsText::takeAnyMark) and hands what it made of it here.
class SettingsRead
{
public:
    /// Reads the bytes of the file at `path` (logs what it mends and what the reader reports); `marked` is
    /// what the mark in front of the file made of the bytes: a wide text is saved as UTF-8, so every line
    /// of it is saved otherwise and the file is told as converted and kept aside; one that is not in the
    /// encoding its mark names is read as no entries, told, and is not to be saved over (unreadable).
    SettingsRead(const wxString& path, std::string bytes,
                 const SettingsText::Marked& marked = SettingsText::Marked());
    ~SettingsRead();
    SettingsRead(SettingsRead&&) noexcept;

    /// What was read; owned by the store from here on.
    std::unique_ptr<wxFileConfig> config;
    /// What kept the reader from taking the file whole ("line 3 and what follows it are not read: ..."),
    /// empty when it was read whole.
    wxString problem;
    /// A save of what was read would leave lines of the file out: the first save keeps the file aside.
    bool notWhole = false;
    /// Nothing of the file could be read (its text is not in the encoding its mark names): a save would
    /// replace it with nothing, so none is to be made over it.
    bool unreadable = false;
    /// A wide text read whole: `problem` tells it converted ("UTF-16 text, as its byte order mark says: it
    /// was read whole ..."), not as a file that could not be read; the first save keeps it aside.
    bool converted = false;

    /// Tells the user of the problem, if any, in one box: the file's lines are kept, or it is copied aside
    /// before the first save (notWhole), or it is left as it is (unreadable).
    void tell(const wxString& path) const;
    /// Tells the user of a problem reading the file in one box, once a run for each file; `kept` is the
    /// sentence on what becomes of the file. `converted`: the file is a wide text read whole (`problem`
    /// says so), not one that could not be read.
    static void tell(const wxString& path, const wxString& problem, const wxString& kept,
                     bool converted = false);
    /// Before a save over a file that was not read whole: moves it aside under a dated name beside it
    /// (".unreadable-<date>"). False when it could not be moved; nothing may then be written over it.
    static bool keepAside(const wxString& path, const wxString& who);
    /// The name a file set aside is kept under: "<path>.unreadable-<date>", one no file has yet; the same
    /// name for the same file until a file of that name is made.
    static wxString asideName(const wxString& path);
    /// The box's sentence on the copy a file not read whole is kept as: its name, made before the first save.
    static wxString copiedSentence(const wxString& path);
    /// The box's sentence on a file that is not saved over (unreadable).
    static wxString leftSentence();
};

class ConfigFile : public ConfigBase
{
public:
    /// Keeps the path and loads the file (created empty when missing). `fresh` is what a first start puts
    /// into the file: it replaces a file that holds no settings at all (garbage), which is set aside.
    explicit ConfigFile(const wxString& path, const std::string& fresh = std::string());
    /// Does not save: changes since the last save() are dropped.
    ~ConfigFile() override;

    const wxString& getFileName() const { return m_path; }
    /// What kept the last load from reading the whole file, or that a wide text was read whole and
    /// converted (SettingsRead::converted); empty when it was read whole as it is.
    const wxString& loadProblem() const { return m_problem; }

    /// A settings file that held no settings and was moved aside: where it was and where it is kept.
    struct SetAside
    {
        wxString path, keptAs;
    };
    /// The files set aside since the last call (each once), emptied by the call.
    static std::vector<SetAside> TakeSetAside();

    bool save() override;
    bool load() override;
    bool flush() override;
    void setPath(const wxString& path) override;
    const wxString& getPath() override;

    bool read(const wxString& key, wxString* value) override;
    bool read(const wxString& key, wxString* value, const wxString& def) override;
    wxString read(const wxString& key, const wxString& def) override;
    bool read(const wxString& key, long* value) override;
    bool read(const wxString& key, long* value, long def) override;
    long read(const wxString& key, long def) override;
    bool read(const wxString& key, double* value) override;
    bool read(const wxString& key, double* value, double def) override;
    double read(const wxString& key, double def) override;
    bool read(const wxString& key, bool* value) override;
    bool read(const wxString& key, bool* value, bool def) override;
    bool read(const wxString& key, bool def) override;

    wxString getValue(const wxString& group, const wxString& key, const wxString& def) override;
    bool saveValue(const wxString& group, const wxString& key, const wxString& value) override;

    bool write(const wxString& key, const wxString& value) override;
    bool write(const wxString& key, int value) override;
    bool write(const wxString& key, double value) override;
    bool write(const wxString& key, bool value) override;

    unsigned getNumberOfEntries(bool recursive) override;
    bool getFirstEntry(wxString& name, long& index) override;
    bool getNextEntry(wxString& name, long& index) override;
    wxConfigBase::EntryType getEntryType(const wxString& name) override;
    bool hasEntry(const wxString& name) override;

    using ConfigBase::read;
    using ConfigBase::write;

private:
    void reportLoadProblem();
    /// Moves the garbage file aside and takes the first start's text in its place; false when it could not
    /// be moved (the file is then left as it is and never saved over).
    bool setAsideAndStartFresh(std::string& bytes);

    wxString m_path;
    std::string m_fresh;
    wxString m_problem;
    std::unique_ptr<wxFileConfig> m_config;
    /// The byte order mark the file began with, written back before the saved text.
    std::string m_mark;
    /// Set when an existing file could not be read, or is not text of the encoding its mark names: saving
    /// then would replace it with nothing.
    bool m_unreadable = false;
    /// Set when the file was read but some of its lines were not entries (garbage, a cut group line): the
    /// first save moves the file aside to a dated copy before writing what was read.
    bool m_notWhole = false;
    /// The file is a wide text read whole, told as converted.
    bool m_converted = false;
};
