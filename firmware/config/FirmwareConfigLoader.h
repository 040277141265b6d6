// FirmwareConfigLoader: brings a configuration file (configuration text or MSQ) into a configuration image
// for a destination firmware: reads the file and its firmware identity, the destination's header and
// description, fits the file's tables onto the destination's tables and axes, and writes scalars, fitted
// tables and the EEPROM area by page and offset.
#pragma once

#include "common/QuorMatrix.h"
#include "data/symbols/Symbol.h"
#include "firmware/config/ConfigReadError.h"
#include "firmware/config/FirmwareConfigData.h"
#include "firmware/id/FirmwareInfo.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"

#include <wx/arrstr.h>

#include <map>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

class STDataModelBase;
class VEZADescriptor;

class FirmwareConfigLoader
{
public:
    FirmwareConfigLoader();
    virtual ~FirmwareConfigLoader();
    FirmwareConfigLoader(const FirmwareConfigLoader&) = delete;
    FirmwareConfigLoader& operator=(const FirmwareConfigLoader&) = delete;

    /// The firmware the configuration is loaded for; not owned. Without it the file's own firmware is used.
    void setDestinationFwInfo(FirmwareInfo* info);
    /// The description to fill and load against; not owned.
    void setMTConfigData(MTConfigData* data);
    /// What the description load is given besides the firmware identity.
    void setLoadOptions(const MTConfigLoadOptions& options) { m_loadOptions = options; }

    /// Reads the files, the destination's header and its description. False, with the reasons in
    /// getErrors(), when a file cannot be read or holds bad lines, a configuration text has no header or
    /// belongs to another kind of device, the destination's description cannot be found, the destination's
    /// header cannot be found while the file has named values (or is an MSQ file) or page lines of another
    /// firmware, or an MSQ file's map holds values the destination's map cannot (checkMsqMap).
    bool parse(const wxArrayString& files);
    /// The first file's extension is "msq".
    bool isMSQ(const wxArrayString& files) const;
    /// Reads MSQ files; false when none could be read or one was refused.
    bool parseMSQ(const wxArrayString& files);
    /// Reads configuration text; true when the file's identity is valid.
    bool parseCfg(const wxArrayString& files);
    /// Reads the destination's firmware header into m_headerSymbols; false when there is none.
    bool parseHeader();
    /// The last parse read the destination's firmware header. Without it a configuration text is read only
    /// when it holds no named values, and its page lines only when they are of the destination's firmware.
    bool hasHeader() const { return m_headerRead; }
    /// Reads the destination's description; false when there is none.
    bool parseIni();

    /// True when a file of the last parse cannot be shown to come from the destination ECU: each file is
    /// judged by its own header lines, so one of another unit (or of none) read with the ECU's own makes
    /// them all another's.
    bool isAlienConfig();

    /// One file of the last parse as its own header lines name it: files read together are each placed and
    /// judged by their own firmware and unit, never by another file's.
    struct FileIdentity
    {
        wxString file;
        /// The file has no header line: it names no firmware and no ECU.
        bool headerless = true;
        FirmwareInfo info;
    };
    const std::vector<FileIdentity>& getFileIdentities() const { return m_fileIdentities; }
    /// Whether no file read names its unit (a text without header lines, an MSQ file): the identity is the
    /// destination's, borrowed.
    bool isHeaderless() const { return m_headerless; }
    /// The firmware a file's own header names ("1.4.0"); empty for a file without header lines, an MSQ
    /// file, or one the last parse did not read.
    wxString fileFirmware(const wxString& file) const;
    /// The page lines of a file of another firmware than the destination's (or of none named), set aside
    /// whole as the file is read: bytes by another layout than the destination's, none of them is judged
    /// or placed, and each such file is told by its name.
    struct OtherPageLines
    {
        wxString file;
        /// The firmware the file names; empty for none.
        wxString firmware;
        std::vector<FirmwareConfigData::PageLine> lines;
    };
    const std::vector<OtherPageLines>& getOtherPageLines() const { return m_otherPageLines; }

    /// Fits the tables and writes everything into the image. False, with nothing written and the reasons
    /// in getErrors(), when a line of the file does not give what it names (linesFit), a scalar does not fit
    /// its byte, or a 16- or 32-bit table of the file is not whole or holds a value its element cannot hold.
    /// What it takes nothing of is told in getLeftOut() by its line (tellTablesNotTaken, loadScalars,
    /// loadPageBytes).
    bool load(STDataModelBase* model);
    /// Writes the header scalars the file names; false, with nothing written, when one does not fit a byte.
    bool loadScalars(STDataModelBase* model);
    void loadTables(STDataModelBase* model);
    void loadEeepromPage(STDataModelBase* model);
    /// Whether the file's "eeprom_area" rows give the description's area, no cell more or less; the first
    /// cell past it or missing is told in getErrors() with its file and line.
    bool eepromAreaFits();
    /// The judge of every line the file gives against the extent of what it names, whichever firmware the
    /// file names or none; every road a configuration file takes into the program asks it before anything
    /// of the file is taken. A table row holds exactly the cells of a row of its table: for a map fitted
    /// onto the destination's axes the cells of the file's own axis, and for that axis the columns or rows
    /// of its map; for every other table of the description its row. A row past the rows of its table (a
    /// one-row table's second, an "h" row the description has no table of) is refused as well; a 16- or
    /// 32-bit table's rows are judged as it is converted. The EEPROM area as eepromAreaFits. A
    /// named value is one byte, one cell. Page lines of the destination's firmware give no byte twice, run
    /// on past no value into bytes no value holds, and one shorter than the writer's run of 16 bytes ends and
    /// begins where a value does or another line goes on; none gives a byte a named line of the file gives.
    /// Each line that does not is told in getErrors() by
    /// its file, line and first cell missing or past the end, or the row past the end. And every line is
    /// judged by the bytes it gives, in one map of the destination's bytes (mapLineBytes): a byte two lines
    /// give (of any two kinds, or one name or row given twice) is told with the file and both lines, and a
    /// page line's byte past the pages the ECU has with the file, the line and the cell.
    bool linesFit();
    /// The one judge every road asks after parse() and before anything of the files is taken (open,
    /// upload, verify, the editors' and panels' imports): the judge of every line (linesFit) and the table
    /// fitting's check (calculateTables finds each 16- or 32-bit table whole and each value one its element
    /// holds, an MSQ file's map one the destination's map holds). Gives the reasons as reasons() does, the
    /// parse's own refusal included; empty when the files may be taken. A parse is judged once: a second
    /// call, and load(), take the first verdict.
    wxString judge();
    /// Why the last parse, judge or load refused the files: each reason on a line of its own with its file
    /// and line, as getErrors() holds them. Empty when none was told (judge() names a file refused
    /// without a reason as one that cannot be read).
    wxString reasons() const;
    /// Writes the file's page lines when the file names the destination's firmware; otherwise they are
    /// listed in getLeftOut().
    void loadPageBytes(STDataModelBase* model);
    /// Files read together lay one over another: a line of a later file that gives a value, a row or a byte
    /// a line of an earlier file gives replaces that line's (within one file such a line is refused). One
    /// entry each, naming both lines with their files: "value line "primePulse" (line 3 of b.quorcfg)
    /// replaces value line "primePulse" (line 10 of a.quorcfg)". Told by linesFit.
    const wxArrayString& getReplaced() const { return m_replaced; }
    /// What load() did not write, one line each; empty when it wrote everything the file holds.
    const wxArrayString& getLeftOut() const { return m_leftOut; }
    /// The line a left-out entry names, as the reader counted it, so a caller need not find it in the words.
    struct LeftOutLine
    {
        /// The file the line is in; empty for an entry of every file read.
        wxString file;
        /// 1-based; 0 for an entry of no one line: the page lines of a file of another firmware, all of
        /// them.
        int line = 0;
        /// The entry names what the firmware has no value or table of (a name it does not know): no byte
        /// of the ECU's is the file's there, so nothing of it can be written.
        bool unknownName = false;
    };
    /// The line of each entry of getLeftOut(), entry for entry.
    const std::vector<LeftOutLine>& getLeftOutLines() const { return m_leftOutLines; }
    /// Tells in getLeftOut() each table line of the file calculateTables took nothing of: a table the
    /// destination has not, one given in fewer rows than it has or on axes it cannot be fitted onto, an
    /// axis whose map is not taken. load() tells them; an import that takes one table calls it itself.
    void tellTablesNotTaken();

    // The bytes a whole configuration of a firmware gives.
    /// The ECU's page layout by its description; null when the description declares no pages.
    static const VEZADescriptor* pageLayout(MTConfigData& description);
    /// The bytes the ECU has of `page`: a page of the layout, of its declared size (a description may
    /// number its first page 0); without a layout, the image's pages from page 1 on.
    static int ecuPageSize(const VEZADescriptor* layout, const STDataModelBase& model, int page);
    /// The page and offset of every byte the description's values take in the ECU's pages; the gaps
    /// between them hold nothing a file could give.
    static std::set<std::pair<int, int>> valueBytes(MTConfigData& description, const STDataModelBase& model);
    /// How much of one value of the description a set of bytes gives.
    struct ValueGiven
    {
        const Symbol* symbol = nullptr;
        /// Its cells in the ECU's pages: one per element, a bit field's byte one.
        long cells = 0;
        /// Those of them of which every byte is given.
        long given = 0;
    };
    /// Every value valueBytes lays out, by page and offset, with how many of its cells `bytes` (the page
    /// and offset of each byte a load wrote, say) gives; aliases over the same bytes count once, under the
    /// first name.
    static std::vector<ValueGiven> givenCells(MTConfigData& description, const STDataModelBase& model,
                                              const std::set<std::pair<int, int>>& bytes);

    // Fitting the file's tables onto the destination's.
    /// Fits the tables the data holds now, afresh: a table fitted before and no longer held (a filter took
    /// it out after the judge) is not kept.
    void calculateTables();
    void tableAxisHack();
    /// The maps that may use the common rpm and load axes "r" and "k".
    static bool hasRpmKpaHeader(const wxString& name);
    /// A name without "_": a map rather than an axis.
    static bool hasCommonAxis(const wxString& name);
    /// The own rpm or load axis of a map the fitting resamples ("j_r", "l_k").
    static bool isAxisOfMap(const wxString& name);
    /// "line N" of a left-out entry, "line N of <file>" when the load read several files.
    wxString lineAt(const wxString& file, int line) const;
    /// The file's axis table of a map, or null; owned by `data`.
    QuorMatrix<unsigned char>* getXAxis(FirmwareConfigData& data, const wxString& name);
    QuorMatrix<unsigned char>* getYAxis(FirmwareConfigData& data, const wxString& name);
    /// The file's axis a map is fitted by along its columns (x) or rows: the first of the axes getXAxis and
    /// getYAxis look up with a bin for each of the file map's columns or rows, or null when none has one
    /// (`name`, when given, gets its name); owned by `data`.
    static QuorMatrix<unsigned char>* getFittingAxis(const FirmwareConfigData& data, const wxString& map,
                                                     bool x, wxString* name = nullptr);
    /// A copy of the firmware's bin symbol of a map, m_loaded set; an empty symbol when there is none.
    Symbol getXBinSymbol(const SymbolTable& symbols, const wxString& name);
    Symbol getYBinSymbol(const SymbolTable& symbols, const wxString& name);
    /// A new one-row table of `count` bins made from `bins`; the caller owns it.
    QuorMatrix<unsigned char>* getBinMatrix(QuorMatrix<unsigned char>* bins, unsigned count);
    void addTable2Config(const wxString& name, QuorMatrix<unsigned char>* table, FirmwareConfigData& data);
    /// A fitted table in engineering units, or null; the caller owns it. A 16- or 32-bit table of more rows
    /// or columns than a matrix holds is null too, never its first part, and `why` (when given) says so.
    QuorMatrix<double>* getUserTable(const Symbol* symbol, wxString* why = nullptr);
    QuorMatrix<double>* getUserTable(const wxString& name, wxString* why = nullptr);
    /// The symbol's values in engineering units as the file's page lines give them, or null when they do
    /// not give every byte of it; the caller owns it. Page lines are bytes by place: a file written for
    /// another firmware than the destination's gives none, and `why` (when given) then says so; a table
    /// of more rows or columns than a matrix holds is null as well, with its reason.
    /// When the page lines give the symbol's cells in part, not whole, `why` says how many of them (none
    /// given, or all: untouched).
    QuorMatrix<double>* getPageLineTable(const Symbol& symbol, wxString* why = nullptr) const;
    /// How much of a table the file's page lines give when they give part of it, not all: "the file's page
    /// lines give 208 of the 224 cells of table veTable: no line gives page 1 byte 9C". Empty when they
    /// give none of it or all of it.
    wxString pageLinesPart(const Symbol& symbol) const;
    /// Why the symbol's values cannot be handed back whole as a matrix (more rows or columns than one
    /// holds); empty when they can.
    static wxString matrixMisfit(const Symbol& symbol);

    /// The one map of the destination's bytes linesFit judges by: which line of the file gives each byte.
    /// Built once a judge from the lines as the data holds them, without a string of its own: a line is
    /// named by the data's own records, its bytes are pairs of integers, and the words of a refusal are
    /// made only for a line told.
    struct LineBytes
    {
        /// One line of the file as the judge names it.
        struct Giver
        {
            enum Kind
            {
                VALUE_LINE,
                TABLE_LINE
            };
            /// Lines of one group give their bytes together: the bit fields of one byte, and the rows of a
            /// map fitted onto the destination's axes, which give the whole map.
            enum Group
            {
                NO_GROUP,
                BITS,
                FITTED_TABLE
            };
            Kind kind = VALUE_LINE;
            /// The line's name as the file writes it, and its file: the data's own records.
            const wxString* key = nullptr;
            const wxString* file = nullptr;
            /// 1-based.
            int line = 0;
            /// What it is named by besides its bytes, given once: a value's name, or a table's name and row.
            const wxString* name = nullptr;
            unsigned row = 0;
            Group group = NO_GROUP;
            /// The byte of a group of bit fields.
            std::pair<int, int> groupByte;
            /// Its bytes in LineBytes::bytes, cell by cell (a fitted map's, byte by byte).
            size_t firstByte = 0;
            size_t byteCount = 0;
            /// The cells as the file writes them, for the words of a refusal: a value line's, or a table
            /// row's bytes; none for a fitted map, which is named whole.
            const wxArrayString* valueCells = nullptr;
            const std::vector<unsigned char>* rowCells = nullptr;
            /// Its place in the files: the later of two lines is the one told.
            std::pair<size_t, int> order;

            /// "value line" or "table line".
            const char* kindName() const { return kind == VALUE_LINE ? "value line" : "table line"; }
            size_t cellCount() const
            {
                return valueCells ? valueCells->size() : rowCells ? rowCells->size() : 0;
            }
            /// Cell `cell` as the file writes it (at most 8 characters).
            wxString cellText(size_t cell) const;
            /// What it names besides its bytes, in words: "primePulse", "row 2 of table h2".
            wxString identity() const;
            bool sameGroup(const Giver& other) const
            {
                return group != NO_GROUP && group == other.group &&
                       (group == BITS ? groupByte == other.groupByte : *name == *other.name);
            }
        };
        /// The named lines, in the order of the files.
        std::vector<Giver> lines;
        /// Every line's bytes, page and offset, line after line.
        std::vector<std::pair<int, int>> bytes;
        /// The destination's bytes: the index in `lines` of the named line that gives each.
        std::unordered_map<unsigned long long, size_t> byByte;

        static unsigned long long place(int page, int byte)
        {
            return (static_cast<unsigned long long>(static_cast<unsigned>(page)) << 32) |
                   static_cast<unsigned>(byte);
        }
        const std::pair<int, int>& byteOf(const Giver& giver, size_t cell) const
        {
            return bytes[giver.firstByte + cell];
        }
        const Giver* at(int page, int byte) const
        {
            const auto it = byByte.find(place(page, byte));
            return it == byByte.end() ? nullptr : &lines[it->second];
        }
        /// The line as a refusal of a line of `from` names it: by its file too when it is of another.
        static wxString name(const Giver& giver, const wxString& from = wxString())
        {
            return wxString::Format("%s \"%s\" (line %d%s)", giver.kindName(), *giver.key, giver.line,
                                    from.empty() || from == *giver.file ? wxString() : " of " + *giver.file);
        }
    };

    /// Why parse or load failed.
    const ConfigReadErrors& getErrors() const { return m_errors; }
    FirmwareConfigData* getConfigData() { return m_configData; }

    SymbolTable m_headerSymbols;
    FirmwareInfo m_cfgFwInfo;
    FirmwareInfo* m_destFwInfo;
    MTConfigData m_ownMTConfigData;
    MTConfigData* m_mtConfigData;
    FirmwareConfigData* m_configData;

private:
    /// An MSQ file's map judged against the destination's map "j": a byte map takes only numbers of a byte
    /// in rows of a value for each bin of its rpm axis, a row for each of its load axis; a wider one only
    /// its own rows and columns of values its element holds. The reasons go to m_errors.
    void checkMsqMap();
    void releaseHeaderSymbols();
    void storeHeaderSymbol(const Symbol& symbol);
    void takeDestinationIdentity();
    QuorMatrix<double>* toUserTable(const Symbol& symbol, const QuorMatrix<unsigned char>& table,
                                    wxString* why = nullptr) const;
    /// The bytes the file's table `fileName` gives for `symbol`, in page order: every row exactly the
    /// symbol's columns times its value size, exactly its row count. False when the file has no such
    /// table, and false with the reason in m_errors when a row is short or long or rows are missing.
    bool exactImage(const Symbol& symbol, const wxString& fileName, QuorMatrix<unsigned char>& image);
    /// The bytes of a 16- or 32-bit map from the numbers an MSQ file gave for it, in page order: exactly its
    /// rows and columns, each value made raw by the symbol. False with the reason in m_errors otherwise.
    bool msqImage(const Symbol& symbol, const TableRowValues& rows, QuorMatrix<unsigned char>& image);
    /// The bytes of an axis of a 16- or 32-bit table: the file's whole rows, or an MSQ file's byte axis
    /// when the axis is of bytes and of its size.
    bool axisImage(const Symbol& bin, const wxString& fileName, QuorMatrix<unsigned char>& image);
    /// The converted table of a 16- or 32-bit table and its axes, taken only when the file holds them whole.
    void convertWideTable(const SymbolTable& symbols, const Symbol& symbol);
    /// Why a map the file gives is fitted by no axis of it: the first axis the file gives of it holds
    /// another count of bins than the map has columns or rows. Empty when an axis fits, or the file gives
    /// none.
    wxString axisMisfit(const wxString& map, const Symbol& symbol) const;

    /// Every line of the file, whatever its kind, through the description to the bytes it gives; a byte a
    /// second line gives again, and a page line's byte the description has no page byte for, is told in
    /// m_errors with the file and both lines. Page lines over each other are left to pageLinesFit, which
    /// tells them by the run they overlap.
    void mapLineBytes(LineBytes& map);
    /// The rule of a table line: its row's bytes as the description lays the table out, the whole map for a
    /// map fitted by its own axes.
    void tableLineBytes(const FirmwareConfigData::TableLine& line, LineBytes& map, LineBytes::Giver& giver);
    /// The rule of a page line of the destination's firmware: every byte on a page the ECU has, within it.
    void pageLinesLand();
    /// The parts of linesFit by the shapes of the lines: table rows, value lines and page lines.
    void tableLinesFit();
    void valueLinesFit();
    void pageLinesFit(const LineBytes& map);

    /// The place of a file among those of the last parse, the later the greater; a file it did not name
    /// comes after them.
    size_t fileRank(const wxString& file) const;
    /// Records that `later` replaces what `earlier` gave (its bytes `what`, or all of it when empty).
    void tellReplaced(const wxString& later, const wxString& earlier, const wxString& what = wxString());
    /// Writes again, after the tables, the values of later files' lines that replaced bytes of an earlier
    /// file's table rows or of another name's value.
    void loadLateScalars(STDataModelBase* model);

    /// Adds an entry to getLeftOut() with the line it names (getLeftOutLines()).
    void leaveOut(const wxString& entry, const wxString& file, int line, bool unknownName = false);

    /// Refuses, in m_errors, what cannot be read without the destination's header.
    void refuseWithoutHeader(const wxString& file, bool msq);
    /// Sets the page lines of every file of another firmware than the destination's aside
    /// (m_otherPageLines).
    void setAsideOtherPageLines();

    MTConfigLoadOptions m_loadOptions;
    bool m_headerRead = false;
    /// The files of the last parse, in the order they were read; and whether it took them.
    wxArrayString m_files;
    bool m_parsed = false;
    /// The verdict of linesFit and of judge on the last parse, once reached.
    bool m_linesJudged = false;
    bool m_linesFit = false;
    bool m_judged = false;
    /// The last file read named no ECU (an MSQ file, or a configuration text without header lines) and
    /// took the destination's identity.
    bool m_headerless = false;
    /// How many files the last parse() read: the left-out lines of several files name their file.
    size_t m_fileCount = 0;
    std::vector<FileIdentity> m_fileIdentities;
    std::vector<OtherPageLines> m_otherPageLines;
    ConfigReadErrors m_errors;
    wxArrayString m_leftOut;
    std::vector<LeftOutLine> m_leftOutLines;
    wxArrayString m_replaced;
    /// The names of value lines written after the tables (loadLateScalars).
    std::set<wxString> m_lateScalars;
    /// The maps calculateTables left out because the file's axis of them has another count of bins than
    /// the ECU's, with the words that tell it.
    std::map<wxString, wxString> m_binsMisfit;
};
