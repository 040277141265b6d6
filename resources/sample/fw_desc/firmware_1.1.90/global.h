// Configuration structs of the sample firmware 1.1.90. Its description keeps every value in the table
// pages (VE, lambda and ignition with their axes), so the settings page holds no members of its own.
struct config_t
{
};
