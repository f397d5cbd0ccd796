#include "player/openmpt_examiner.h"

#include <exception>
#include <map>
#include <sstream>
#include <vector>

#include <libopenmpt/libopenmpt.hpp>

#include "player/module_bytes.h"

namespace zendrow::player {

ModuleDetails OpenMptExaminer::examine(InputFile& bytes, std::uint64_t offset, std::uint64_t length) {
    ModuleDetails details;
    if (length > m_maxBytes) {
        details.tooLarge = true;
        details.reason = "larger than " + std::to_string(m_maxBytes >> 20) + " MiB";
        return details;
    }
    std::vector<std::uint8_t> data;
    std::string error;
    if (!readModuleBytes(bytes, offset, length, data, error)) {
        details.reason = "cannot read: " + error;
        return details;
    }
    // Sample data and plugins are what makes a load dear and none of the details needs them; the
    // length of the other songs is worked out only when asked for, which it never is here.
    const std::map<std::string, std::string> controls{
        {"load.skip_samples", "1"}, {"load.skip_plugins", "1"}, {"load.skip_subsongs_init", "1"}};
    // libopenmpt's messages about what it tolerated go nowhere: the details say what matters.
    std::ostringstream log;
    try {
        openmpt::module module(data, log, controls);
        details.duration = module.get_duration_seconds();
        details.channels = static_cast<int>(module.get_num_channels());
        details.patterns = static_cast<int>(module.get_num_patterns());
        details.instruments = static_cast<int>(module.get_num_instruments());
        details.samples = static_cast<int>(module.get_num_samples());
        details.tracker = module.get_metadata("tracker");
        details.playable = true;
    } catch (const openmpt::exception& e) {
        details = {};
        details.reason = std::string("libopenmpt refused it: ") + e.what();
    } catch (const std::bad_alloc&) {
        details = {};
        details.reason = "libopenmpt ran out of memory";
    }
    return details;
}

std::string libopenmptVersion() {
    return openmpt::string::get("library_version");
}

} // namespace zendrow::player
