/*
 * Fills four entries of the widget factory's creator table, one per gauge type. Each entry starts
 * with a callable that makes the gauge from the window parent, the id, the gauge record and the
 * group and descriptor managers in the services. The columns and expression grid entries add a
 * second callable for a gauge that already exists: it registers the gauge as a viewer of the
 * configuration data and then updates it. The other two leave that slot empty.
 */
#include "widgets/multi/MultiGaugeRegistration.h"

#include "data/STDataMgr.h"
#include "widgets/GaugeType.h"
#include "widgets/WidgetFactory.h"
#include "widgets/multi/ColumnsGauge.h"
#include "widgets/multi/CustomValueGauge.h"
#include "widgets/multi/DifferentialGauge.h"
#include "widgets/multi/ExpressionGridWidget.h"

void RegisterMultiSymbolGauges()
{
    DifferentialGauge::RegisterHotKeys();
    QuorWidgetBaseFactory::SetCreator(
        GaugeType::CustomValue,
        RealtimeGaugeCreator{[](wxWindow* parent, int id, GaugeProperties& record, const WidgetServices& s) {
                                 return new CustomValueGauge(parent, id, s.groups, s.descs, record);
                             },
                             {},
                             {}});
    QuorWidgetBaseFactory::SetCreator(
        GaugeType::Differ,
        RealtimeGaugeCreator{[](wxWindow* parent, int id, GaugeProperties& record, const WidgetServices& s) {
                                 return new DifferentialGauge(parent, id, s.groups, s.descs, record);
                             },
                             {},
                             {}});
    QuorWidgetBaseFactory::SetCreator(
        GaugeType::ColumnsGauge,
        RealtimeGaugeCreator{[](wxWindow* parent, int id, GaugeProperties& record, const WidgetServices& s) {
                                 return new ColumnsGauge(parent, id, s.groups, s.descs, record);
                             },
                             [](QuorWidgetBase* widget, const WidgetServices& s) {
                                 // The face follows the configuration (the cylinder labels).
                                 auto* columns = dynamic_cast<ColumnsGauge*>(widget);
                                 // A null pointer and a widget of another class both come out of
                                 // the cast as null, and nothing is registered for them.
                                 if (!columns)
                                     return;
                                 if (s.stData)
                                     s.stData->RegisterViewer(columns);
                                 // Outside the stData test, so the gauge gets this update even
                                 // when the services carry no configuration manager.
                                 columns->update();
                             },
                             {}});
    QuorWidgetBaseFactory::SetCreator(
        GaugeType::ExpressionGrid,
        RealtimeGaugeCreator{[](wxWindow* parent, int id, GaugeProperties& record, const WidgetServices& s) {
                                 return new QuorExpressionGridWidget(parent, id, s.groups, s.descs, record);
                             },
                             [](QuorWidgetBase* widget, const WidgetServices& s) {
                                 // Row enables, conditional texts and links follow the configuration.
                                 auto* grid = dynamic_cast<QuorExpressionGridWidget*>(widget);
                                 // The grid inherits QuorWidgetBase and STDataViewerBase side by
                                 // side, so the base widget pointer must become the concrete class
                                 // before its viewer half can be used.
                                 if (!grid)
                                     return;
                                 if (s.stData)
                                     s.stData->RegisterViewer(grid);
                                 grid->update();
                             },
                             {}});
}
