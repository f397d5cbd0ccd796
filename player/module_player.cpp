/*
 * Wraps one libopenmpt module for the preview. Either load reads a module's bytes, from a range of
 * a file or from memory, and puts them in place of whatever was loaded before. render, position,
 * seek and duration then act on that module, and give 0 or do nothing while none is loaded. A
 * failed load leaves the player empty, so loaded() tells afterwards whether render can give any
 * frames.
 */
#include "player/module_player.h"

#include <algorithm>
#include <sstream>

#include <libopenmpt/libopenmpt.hpp>

#include "player/module_bytes.h"

namespace zendrow::player {

ModulePlayer::ModulePlayer(int sampleRate) : m_sampleRate(sampleRate) {}

ModulePlayer::~ModulePlayer() = default;

bool ModulePlayer::load(InputFile& bytes, std::uint64_t offset, std::uint64_t length, std::string& error) {
    // The cap is checked before any byte is read, so a huge stated length never sizes the buffer.
    if (length > kMaxBytes) {
        m_module.reset();
        error = "larger than " + std::to_string(kMaxBytes >> 20) + " MiB";
        return false;
    }
    std::vector<std::uint8_t> data;
    if (!readModuleBytes(bytes, offset, length, data, error)) {
        m_module.reset();
        error = "cannot read: " + error;
        return false;
    }
    return load(data, error);
}

bool ModulePlayer::load(const std::vector<std::uint8_t>& data, std::string& error) {
    // Emptied first, so a module that libopenmpt refuses never leaves the previous one playing.
    m_module.reset();
    // libopenmpt's messages about what it tolerated go nowhere, as in the examiner.
    std::ostringstream log;
    try {
        m_module = std::make_unique<openmpt::module>(data, log);
    } catch (const openmpt::exception& e) {
        error = std::string("libopenmpt refused it: ") + e.what();
        return false;
    } catch (const std::bad_alloc&) {
        error = "libopenmpt ran out of memory";
        return false;
    }
    return true;
}

std::size_t ModulePlayer::render(float* interleavedStereo, std::size_t frames) {
    if (!m_module)
        return 0;
    return m_module->read_interleaved_stereo(m_sampleRate, frames, interleavedStereo);
}

double ModulePlayer::position() const {
    return m_module ? m_module->get_position_seconds() : 0.0;
}

void ModulePlayer::seek(double seconds) {
    if (m_module)
        m_module->set_position_seconds(std::clamp(seconds, 0.0, m_module->get_duration_seconds()));
}

double ModulePlayer::duration() const {
    return m_module ? m_module->get_duration_seconds() : 0.0;
}

} // namespace zendrow::player
