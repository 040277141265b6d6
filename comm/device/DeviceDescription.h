// The device controller's access to the parsed ECU description: parsing the one that fits the device
// and the page and realtime extents it declares.
#pragma once

class FirmwareInfo;
class VEZADescriptor;

namespace DeviceDescription {
/// Parses the description that fits `info` into the process-wide one and returns its memory layout.
VEZADescriptor* parse(const FirmwareInfo& info);
/// The memory layout of the process-wide description as it stands, without parsing; null when there is
/// no process-wide description.
VEZADescriptor* current();
/// The highest realtime offset the process-wide description uses, -1 when there is none.
int maxUsedRealtimeOffset();
/// The highest offset the description uses in `page` plus 1, -1 when it records none.
int usedPageSize(int page);
} // namespace DeviceDescription
