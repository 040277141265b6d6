/*
 * Tells the widget factory how to build three gauge kinds, one creator per GaugeType. A creator's
 * first function constructs the widget from the caller's arguments; a second one, given for the
 * flag kind alone, takes the built widget. The functions capture nothing: the group and descriptor
 * managers come from the WidgetServices passed at creation, so the creators hold on to neither.
 */
#include "widgets/gauges/FlagAndGraphGauges.h"

#include "widgets/GaugeType.h"
#include "widgets/WidgetFactory.h"
#include "widgets/gauges/HotKeyDefaults.h"
#include "widgets/gauges/QuorFlagWidget.h"
#include "widgets/gauges/QuorGraphWidgetAgg.h"
#include "widgets/gauges/QuorGraphWidgetOpenGL.h"

void RegisterFlagAndGraphGauges()
{
    RegisterGraphHotKeys();
    QuorWidgetBaseFactory::SetCreator(
        GaugeType::Flag,
        RealtimeGaugeCreator{[](wxWindow* parent, int id, GaugeProperties& record, const WidgetServices& s) {
                                 return new QuorFlagWidget(parent, id, s.groups, s.descs, record);
                             },
                             [](QuorWidgetBase* widget, const WidgetServices& s) {
                                 // The hook gets the base type, and the cast leaves a widget of
                                 // another class alone instead of calling SetSymbolSaver on it.
                                 if (auto* flag = dynamic_cast<QuorFlagWidget*>(widget))
                                     flag->SetSymbolSaver(s.groups);
                             },
                             {}});
    QuorWidgetBaseFactory::SetCreator(
        GaugeType::Graph,
        RealtimeGaugeCreator{[](wxWindow* parent, int id, GaugeProperties& record, const WidgetServices& s) {
                                 return new QuorGraphWidgetAgg(parent, id, s.groups, s.descs, record);
                             },
                             {},
                             {}});
    QuorWidgetBaseFactory::SetCreator(
        GaugeType::GraphHWA,
        RealtimeGaugeCreator{[](wxWindow* parent, int id, GaugeProperties& record, const WidgetServices& s) {
                                 return new QuorOpenGLWidget<QuorGraphWidgetOpenGL>(parent, id, s.groups,
                                                                                    s.descs, record);
                             },
                             {},
                             {}});
}
