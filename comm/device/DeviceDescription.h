// The device controller's access to the parsed ECU description, kept in a file of its own: the
// description's headers and the event headers both declare a DataLogEntry and cannot share a unit.
#pragma once

class FirmwareInfo;
class VEZADescriptor;

namespace DeviceDescription {
/// Parses the description that fits `info` into the process-wide one and returns its memory layout.
VEZADescriptor* parse(const FirmwareInfo& info);
/// The highest realtime offset the process-wide description uses, -1 when there is none.
int maxUsedRealtimeOffset();
/// The highest offset the description uses in `page` plus 1, -1 when it records none.
int usedPageSize(int page);
} // namespace DeviceDescription
