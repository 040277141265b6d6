// The [TableEditor], [SuperTable], [TableMapper], [CurveEditor], [SuperCurve], [UserDefined], [Menu],
// [InterpolationWidget] and [ExpressionGrid] handlers of the description parser. Each keeps the definition
// opened by its latest header line in the parse state; a line needing a definition that is not there is
// dropped with a problem entry.
#include "common/Logger.h"
#include "parsers/K7iniParser.h"
#include "parsers/MTConfigData.h"

#include <algorithm>
#include <memory>

namespace {
// Enters `object` under `name`, deleting the definition it replaces.
template <class Map, class T> void replaceIn(Map& map, const wxString& name, T* object)
{
    auto it = map.find(name);
    if (it != map.end() && it->second != object)
        delete it->second;
    map[name] = object;
}

template <class Map> typename Map::mapped_type findIn(Map& map, const wxString& name)
{
    auto it = map.find(name);
    return it == map.end() ? nullptr : it->second;
}
} // namespace

void K7iniParser::parseTableEditor(const Tokenizer& tok)
{
    MTConfigData* data = m_priv->m_configData;
    const wxString keyword = tok[0];
    if (keyword == "table")
    {
        const wxString name = tok[1], twin = tok[2], title = tok[3];
        m_priv->m_currentTable = name;
        auto* table = new QuorTableDesc();
        replaceIn(data->m_tableEditors, name, table);
        table->name = name;
        table->twinName = twin;
        table->title = title;
        table->is3D = false;
        data->registerEditor(name, "table", table);
        m_priv->m_currentTable3D.clear();
        if (!twin.empty())
        {
            m_priv->m_currentTable3D = twin;
            auto* table3D = new QuorTableDesc();
            replaceIn(data->m_tableEditors, twin, table3D);
            table3D->name = twin;
            table3D->twinName = name;
            table3D->title = title;
            table3D->is3D = true;
            data->registerEditor(twin, "table3d", table3D);
        }
        return;
    }
    static const wxString properties[] = {"xBins",      "yBins",         "zBins",         "numberWidth",
                                          "numberPrec", "largeCellStep", "smallCellStep", "useTableMapper"};
    if (std::find(std::begin(properties), std::end(properties), keyword) == std::end(properties))
        return;
    QuorTableDesc* table =
        m_priv->m_currentTable.empty() ? nullptr : findIn(data->m_tableEditors, m_priv->m_currentTable);
    if (!table)
    {
        addOrphanProblem();
        return;
    }
    QuorTableDesc* twin =
        m_priv->m_currentTable3D.empty() ? nullptr : findIn(data->m_tableEditors, m_priv->m_currentTable3D);
    if (twin == table)
        twin = nullptr;
    auto apply = [&](auto setter) {
        setter(*table);
        if (twin)
            setter(*twin);
    };
    if (keyword == "xBins")
        apply([&](QuorTableDesc& t) {
            t.xSTSymbol = tok[1];
            t.xRTSymbol = tok[2];
        });
    else if (keyword == "yBins")
        apply([&](QuorTableDesc& t) {
            t.ySTSymbol = tok[1];
            t.yRTSymbol = tok[2];
        });
    else if (keyword == "zBins")
        apply([&](QuorTableDesc& t) {
            t.zSTSymbol = tok[1];
            t.zRTSymbol = tok[2];
        });
    else if (keyword == "numberWidth")
        apply([&](QuorTableDesc& t) { t.numberWidth = tok.intValue(1); });
    else if (keyword == "numberPrec")
        apply([&](QuorTableDesc& t) { t.numberPrecision = tok.intValue(1); });
    else if (keyword == "largeCellStep")
        apply([&](QuorTableDesc& t) { t.largeCellStep = tok.value(1); });
    else if (keyword == "smallCellStep")
        apply([&](QuorTableDesc& t) { t.smallCellStep = tok.value(1); });
    else if (keyword == "useTableMapper")
        table->useTableMapper = tok.intValue(1) != 0;
}

void K7iniParser::parseSuperTable(const Tokenizer& tok)
{
    MTConfigData* data = m_priv->m_configData;
    const wxString keyword = tok[0];
    if (keyword == "supertable")
    {
        const wxString name = tok[1], twin = tok[2];
        m_priv->m_currentSuperTable = name;
        auto* table = new SuperTableDescriptor();
        replaceIn(data->m_superTables, name, table);
        table->name = name;
        table->is3D = false;
        data->registerEditor(name, "supertable", table);
        m_priv->m_currentSuperTable3D = twin;
        auto* table3D = new SuperTableDescriptor();
        replaceIn(data->m_superTables, twin, table3D);
        table3D->name = twin;
        table3D->is3D = true;
        data->registerEditor(twin, "supertable3d", table3D);
        return;
    }
    if (keyword.CmpNoCase("table") != 0)
        return;
    SuperTableDescriptor* table = findIn(data->m_superTables, m_priv->m_currentSuperTable);
    SuperTableDescriptor* table3D = findIn(data->m_superTables, m_priv->m_currentSuperTable3D);
    if (!table || !table3D || m_priv->m_currentSuperTable.empty())
    {
        addOrphanProblem();
        return;
    }
    table->records.Add(SuperTableRecord(tok[1], tok[2]));
    if (table3D != table)
        table3D->records.Add(SuperTableRecord(tok[1], tok[2]));
}

void K7iniParser::parseTableMapper(const Tokenizer& tok)
{
    MTConfigData* data = m_priv->m_configData;
    const wxString keyword = tok[0];
    if (keyword == "name")
    {
        m_priv->m_currentMapper = tok[1];
        auto* mapper = new TblMapDesc();
        replaceIn(data->m_tableMappers, tok[1], mapper);
        mapper->name = tok[1];
        data->registerEditor(tok[1], "tableMapper", mapper);
        return;
    }
    if (keyword != "xBins" && keyword != "yBins" && keyword != "zBins")
        return;
    TblMapDesc* mapper =
        m_priv->m_currentMapper.empty() ? nullptr : findIn(data->m_tableMappers, m_priv->m_currentMapper);
    if (!mapper)
    {
        addOrphanProblem();
        return;
    }
    if (keyword == "xBins")
    {
        mapper->xSymbol = tok[1];
        mapper->xCaption = tok[2];
    }
    else if (keyword == "yBins")
    {
        mapper->ySymbol = tok[1];
        mapper->yCaption = tok[2];
    }
    else
    {
        for (size_t i = 1; i < tok.count(); ++i)
            mapper->tables.Add(tok[unsigned(i)]);
    }
}

void K7iniParser::parseCurveEditor(const Tokenizer& tok)
{
    MTConfigData* data = m_priv->m_configData;
    const wxString keyword = tok[0];
    if (keyword == "curve")
    {
        m_priv->m_currentCurve = tok[1];
        auto* curve = new QuorCurveDialogDesc();
        replaceIn(data->m_curveEditors, tok[1], curve);
        curve->name = tok[1];
        curve->title = tok[2];
        curve->horizontalHelpLine = false;
        curve->verticalHelpLine = false;
        data->registerEditor(tok[1], "curve", curve);
        return;
    }
    const bool known = keyword == "topicHelp" || keyword == "columnLabel" || keyword == "xAxis" ||
                       keyword == "yAxis" || keyword == "xBins" || keyword == "yBins" || keyword == "gauge" ||
                       keyword.CmpNoCase("showHorizontalHelpLine") == 0 ||
                       keyword.CmpNoCase("showVerticalHelpLine") == 0 ||
                       keyword.CmpNoCase("xBinsSteps") == 0 || keyword.CmpNoCase("yBinsSteps") == 0;
    if (!known)
        return;
    QuorCurveDialogDesc* curve =
        m_priv->m_currentCurve.empty() ? nullptr : findIn(data->m_curveEditors, m_priv->m_currentCurve);
    if (!curve)
    {
        addOrphanProblem();
        return;
    }
    if (keyword == "topicHelp")
        curve->helpTopic = tok[1];
    else if (keyword == "columnLabel")
    {
        curve->xColumnLabel = tok[1];
        curve->yColumnLabel = tok[2];
    }
    else if (keyword == "xAxis")
    {
        curve->xMin = tok.value(1);
        curve->xMax = tok.value(2);
        curve->xPointCount = tok.intValue(3);
        curve->xFormat = tok[4];
    }
    else if (keyword == "yAxis")
    {
        curve->yMin = tok.value(1);
        curve->yMax = tok.value(2);
        curve->yPointCount = tok.intValue(3);
        curve->yFormat = tok[4];
    }
    else if (keyword == "xBins")
    {
        curve->xBinSymbol = tok[1];
        curve->xRealTimeSymbol = tok[2];
        curve->xBinsReadOnly = tok[3] == "readonly";
    }
    else if (keyword == "yBins")
    {
        curve->yBinSymbol = tok[1];
        curve->yRealTimeSymbol = tok[2];
    }
    else if (keyword == "gauge")
        curve->gauge = tok[1];
    else if (keyword.CmpNoCase("showHorizontalHelpLine") == 0)
        curve->horizontalHelpLine = true;
    else if (keyword.CmpNoCase("showVerticalHelpLine") == 0)
        curve->verticalHelpLine = true;
    else if (keyword.CmpNoCase("xBinsSteps") == 0)
    {
        curve->xSteps[0] = tok.value(1);
        curve->xSteps[1] = tok.value(2);
    }
    else
    {
        curve->ySteps[0] = tok.value(1);
        curve->ySteps[1] = tok.value(2);
    }
}

void K7iniParser::parseSuperCurveEditor(const Tokenizer& tok)
{
    MTConfigData* data = m_priv->m_configData;
    const wxString keyword = tok[0];
    if (keyword == "supercurve")
    {
        Logger::log(LOG_MESSAGE, "K7iniParser::parseSuperCurveEditor() " + tok[1]);
        m_priv->m_currentSuperCurve = tok[1];
        auto* curve = new SuperCurveDescriptor();
        replaceIn(data->m_superCurves, tok[1], curve);
        curve->name = tok[1];
        data->registerEditor(tok[1], "supercurve", curve);
        return;
    }
    if (keyword.CmpNoCase("curve") != 0)
        return;
    SuperCurveDescriptor* curve = m_priv->m_currentSuperCurve.empty()
                                      ? nullptr
                                      : findIn(data->m_superCurves, m_priv->m_currentSuperCurve);
    if (!curve)
    {
        addOrphanProblem();
        return;
    }
    curve->records.Add(SuperCurveRecord(tok[1], tok[2]));
}

void K7iniParser::parseUserDefined(const Tokenizer& tok)
{
    MTConfigData* data = m_priv->m_configData;
    const wxString keyword = tok[0];
    if (keyword == "dialog")
    {
        const wxString name = tok[1];
        m_priv->m_currentDialog = name;
        data->m_userDialogs->add(name, tok[2], tok.intValue(3));
        if (m_specialDialogs.count(name))
            data->registerEditor(name, "dialog", new StringObject(name));
        else
            data->registerEditor(name, "dialog", data->m_userDialogs->find(name));
    }
    if (keyword == "field")
    {
        const wxString text = tok[1];
        wxString label = text.AfterFirst('#');
        if (label.empty())
            label = text;
        if (!data->m_userDialogs->add(m_priv->m_currentDialog, label, tok[2], tok[3], tok[4], tok[5]))
        {
            addOrphanProblem();
            return;
        }
        data->fillDialogNamesBySymbol(m_priv->m_currentDialog, tok[2]);
    }
    else if (keyword.CmpNoCase("topicHelp") == 0)
    {
        if (!data->m_userDialogs->setHelpID(m_priv->m_currentDialog, tok[1]))
            addOrphanProblem();
    }
    if (keyword.CmpNoCase("help") == 0)
        m_priv->m_currentHelpDialog = tok[1];
    else if (keyword.CmpNoCase("text") == 0)
        data->m_helpTexts[m_priv->m_currentHelpDialog] += tok[1];
}

void K7iniParser::parseMenu(const Tokenizer& tok)
{
    MTConfigData* data = m_priv->m_configData;
    const wxString keyword = tok[0];
    if (keyword == "menu")
    {
        data->m_userMenus->addUserMenu(tok[1]);
        m_priv->m_currentMenu = tok[1];
    }
    else if (keyword == "subMenu")
    {
        data->m_userMenus->addUserMenuItem(m_priv->m_currentMenu, tok[1], tok[2], tok.intValue(3), tok[4]);
        data->fillMenuAndDialogNamesByDialogId(tok[1], m_priv->m_currentMenu + ":" + tok[2]);
    }
}

int K7iniParser::convertTokenTypeToInterpolationWidgetFieldType(Token::type kind)
{
    switch (kind)
    {
    case Token::TT_WORD:
        return InterpolationWidgetInputField::VARIABLE;
    case Token::TT_NUMBER:
        return InterpolationWidgetInputField::NUMBER;
    case Token::TT_BRACE:
        return InterpolationWidgetInputField::EXPRESSION;
    default:
        return InterpolationWidgetInputField::INVALID;
    }
}

void K7iniParser::parseInterpolationWidget(const Tokenizer& tok)
{
    MTConfigData* data = m_priv->m_configData;
    const wxString keyword = tok[0];
    if (keyword == "interpolationWidget")
    {
        m_priv->m_currentWidget = tok[1];
        auto* widget = new InterpolationWidgetDescriptor();
        replaceIn(data->m_interpolationWidgets, tok[1], widget);
        widget->id = tok[1];
        widget->title = tok[2];
        data->registerEditor(tok[1], "interpolationWidget", widget);
        return;
    }
    if (keyword != "realtime" && keyword != "xAxis" && keyword != "yAxis" && keyword != "x0" &&
        keyword != "x1" && keyword != "y0" && keyword != "y1")
        return;
    InterpolationWidgetDescriptor* widget =
        m_priv->m_currentWidget.empty() ? nullptr
                                        : findIn(data->m_interpolationWidgets, m_priv->m_currentWidget);
    if (!widget)
    {
        addOrphanProblem();
        return;
    }
    if (keyword == "realtime")
    {
        widget->realtime = tok[1];
        return;
    }
    if (keyword == "xAxis" || keyword == "yAxis")
    {
        InterpolationWidgetAxis& axis = keyword == "xAxis" ? widget->xAxis : widget->yAxis;
        axis.min = tok.value(1);
        axis.max = tok.value(2);
        axis.pointCount = tok.intValue(3);
        axis.text = tok[4];
        axis.caption = tok[5];
        axis.unit = tok[6];
        return;
    }
    InterpolationWidgetInputField& field = keyword == "x0"   ? widget->x0
                                           : keyword == "x1" ? widget->x1
                                           : keyword == "y0" ? widget->y0
                                                             : widget->y1;
    field.type = tok.count() >= 3 ? convertTokenTypeToInterpolationWidgetFieldType(tok.at(2)->m_type)
                                  : InterpolationWidgetInputField::INVALID;
    field.label = tok[1];
    field.value = tok[2];
    field.expression = tok[3];
    if (keyword == "y1")
        Logger::log(LOG_MESSAGE, widget->toString());
}

void K7iniParser::parseExpressionGrid(const Tokenizer& tok)
{
    MTConfigData* data = m_priv->m_configData;
    const wxString keyword = tok[0];
    if (keyword == "name")
    {
        auto grid = std::make_unique<ExpressionGridDescriptor>();
        grid->m_name = tok[1];
        grid->m_title = tok[2];
        m_priv->m_currentGrid = grid.get();
        data->m_expressionGrids.push_back(std::move(grid));
        return;
    }
    ExpressionGridDescriptor* grid = m_priv->m_currentGrid;
    if (!grid)
    {
        Logger::log(LOG_MESSAGE, "K7iniParser::parseExpressionGrid() - descriptor is null!");
        addOrphanProblem();
        return;
    }
    const int rows = grid->rows();
    const int cols = grid->cols();
    if (keyword == "row")
    {
        const int given = int(tok.count()) - 1;
        const int newCols = std::max(given, cols);
        if (rows + 1 > ExpressionGridDescriptor::MaxExtent || newCols > ExpressionGridDescriptor::MaxExtent ||
            (rows + 1) * newCols > ExpressionGridDescriptor::MaxCells)
        {
            m_priv->addProblem(wxString::Format("Expression grid too large! - line : %d", m_lineNumber));
            return;
        }
        grid->resize(rows + 1, newCols);
        for (int j = 0; j < newCols; ++j)
        {
            ExpressionCellDescriptor& cell = grid->cell(rows, j);
            cell.m_text = tok[unsigned(j + 1)];
            cell.m_intDigits = cell.m_decimals = cell.m_align = -1;
        }
    }
    else if (keyword == "col_format")
    {
        const int col = tok.intValue(1);
        if (col >= 0 && col < cols && rows > 0)
            for (int r = 0; r < rows; ++r)
            {
                grid->cell(r, col).m_decimals = tok.intValue(2);
                grid->cell(r, col).m_align = ExpressionGridDescHelper::parseAlign(tok[3]);
            }
    }
    else if (keyword == "cell_format")
    {
        const int row = tok.intValue(1), col = tok.intValue(2);
        if (grid->inside(row, col))
        {
            grid->cell(row, col).m_decimals = tok.intValue(3);
            grid->cell(row, col).m_align = ExpressionGridDescHelper::parseAlign(tok[4]);
        }
    }
    else if (keyword == "link")
    {
        const int row = tok.intValue(1), col = tok.intValue(2);
        if (!grid->inside(row, col))
            return;
        ExpressionCellLink link;
        link.m_dialog = tok[3];
        for (size_t i = 4; i < tok.count(); ++i)
        {
            const Token* token = tok.at(i);
            if (token->m_type == Token::TT_BRACE)
            {
                link.m_condition = token->m_text;
                if (i + 1 < tok.count())
                    Logger::logf(LOG_MESSAGE, "TOO MANY PARAMETERS! - m_lineNumber: %d", m_lineNumber);
                break;
            }
            if (token->m_type == Token::TT_WORD)
                link.m_params.Add(token->m_text);
            else
                link.m_extraArgs.Add(token->m_text);
        }
        grid->cell(row, col).m_links.push_back(link);
    }
    else if (keyword == "disable_col")
    {
        const int col = tok.intValue(1);
        if (col >= -1 && col <= cols - 1)
            grid->m_disableCol = col;
        else
            Logger::logf(LOG_MESSAGE, "Invalid disableCol! [%d]", col);
    }
    else if (keyword == "help")
    {
        const int row = tok.intValue(1), col = tok.intValue(2);
        if (grid->inside(row, col))
            grid->cell(row, col).m_help = tok[3];
    }
    else if (keyword == "line_enable")
        grid->m_lineEnable[tok.intValue(1)] = tok[2];
    else if (keyword == "cell_text")
    {
        const int row = tok.intValue(1), col = tok.intValue(2);
        if (grid->inside(row, col))
            grid->cell(row, col).m_texts.push_back(ExprCellText{tok[4], tok[3]});
    }
    else if (keyword == "cell_color")
    {
        const int row = tok.intValue(1), col = tok.intValue(2);
        if (grid->inside(row, col))
            grid->cell(row, col).m_colors.push_back(ExprCellColor{tok[4], tok[5], tok[3]});
    }
}
