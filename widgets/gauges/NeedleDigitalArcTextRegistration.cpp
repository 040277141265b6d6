/*
 * Fills the gauge factory's creator table, so that the factory can make these gauges from a
 * GaugeType alone. One template serves them all, which requires each gauge class to have the same
 * constructor parameters.
 */
#include "widgets/gauges/NeedleDigitalArcTextRegistration.h"

#include "widgets/GaugeType.h"
#include "widgets/WidgetFactory.h"
#include "widgets/gauges/ArcBarGauge.h"
#include "widgets/gauges/QuorGaugeAgg.h"
#include "widgets/gauges/QuorGaugeDigital.h"
#include "widgets/gauges/QuorTextWidget.h"
#include "widgets/gauges/SevenSegmentFont.h"

namespace {
template <class Gauge> RealtimeGaugeCreator creatorOf()
{
    RealtimeGaugeCreator creator;
    creator.create = [](wxWindow* parent, int id, GaugeProperties& record, const WidgetServices& services) {
        // The cast fixes the lambda's return type as the base pointer; without it each gauge would
        // give a lambda returning its own class.
        return static_cast<QuorWidgetBase*>(new Gauge(parent, id, services.groups, services.descs, record));
    };
    return creator;
}
} // namespace

void RegisterNeedleDigitalArcTextGauges()
{
    sevensegment::Register();
    QuorWidgetBaseFactory::SetCreator(GaugeType::QuorGauge, creatorOf<QuorGaugeAgg>());
    QuorWidgetBaseFactory::SetCreator(GaugeType::Digital, creatorOf<QuorGaugeDigital>());
    QuorWidgetBaseFactory::SetCreator(GaugeType::Text, creatorOf<QuorTextWidget>());
    QuorWidgetBaseFactory::SetCreator(GaugeType::ArcBar, creatorOf<ArcBarGauge>());
}
