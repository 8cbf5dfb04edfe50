/*
 * Reads and writes one launch name's settings through the preference-line helpers. The file's
 * lines stay inside the value, so write() edits them in place, and any lines it does not know
 * survive a read and a write.
 */
#include "launch_settings.h"

#include "preference_lines.h"

namespace vantor {

LaunchSettings LaunchSettings::read(std::string_view file_text, std::string_view launch) {
    LaunchSettings settings;
    settings.address = std::string(launch);
    settings.lines = split_lines(file_text);
    read_records(settings.lines, launch, settings.address, settings.password_record);
    settings.window = read_window_record(settings.lines);
    return settings;
}

std::string LaunchSettings::write(std::string_view launch) {
    write_records(lines, launch, address, password_record);
    write_window_record(lines, window);
    return join_lines(lines);
}

}  // namespace vantor
