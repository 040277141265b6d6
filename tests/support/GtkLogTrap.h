// What the toolkit complained of while the tests ran: every critical of GTK, GDK and GLib, and their
// warnings (an invalid cast of one object into a type it is not), kept by the window tests' main (a log
// writer it installs before the toolkit starts) besides being printed as before. A critical means the
// program handed the toolkit something that is no longer, or never was, what the call needs.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace quor_test {
/// The messages since the process started, "Gtk-CRITICAL: text", in order.
std::vector<std::string> GtkComplaints();
/// Those from the `from`-th on (a count GtkComplaints().size() gave before).
std::vector<std::string> GtkComplaintsSince(size_t from);
} // namespace quor_test
