#include "engine/system/Stream.h"

#include <algorithm>
#include <limits>

namespace eng {

namespace {
constexpr size_t k_MaxRun = std::numeric_limits<uint16_t>::max();
}

void WriteStream::Text(std::string& text, size_t maxBytes) {
    const size_t size = std::min({text.size(), maxBytes, k_MaxRun});
    Value(static_cast<uint16_t>(size));
    Raw({reinterpret_cast<const uint8_t*>(text.data()), size});
}

void WriteStream::Bytes(std::vector<uint8_t>& bytes, size_t maxBytes) {
    const size_t size = std::min({bytes.size(), maxBytes, k_MaxRun});
    Value(static_cast<uint16_t>(size));
    Raw({bytes.data(), size});
}

bool ReadStream::Take(void* out, size_t size) {
    if (m_Failed || Remaining() < size) {
        m_Failed = true;
        return false;
    }
    std::memcpy(out, m_Bytes.data() + m_Position, size);
    m_Position += size;
    return true;
}

void ReadStream::Text(std::string& text, size_t maxBytes) {
    uint16_t size = 0;
    Value(size);
    if (m_Failed) return;
    if (size > maxBytes || Remaining() < size) {
        m_Failed = true;
        return;
    }
    text.assign(reinterpret_cast<const char*>(m_Bytes.data() + m_Position), size);
    m_Position += size;
}

void ReadStream::Bytes(std::vector<uint8_t>& bytes, size_t maxBytes) {
    uint16_t size = 0;
    Value(size);
    if (m_Failed) return;
    if (size > maxBytes || Remaining() < size) {
        m_Failed = true;
        return;
    }
    bytes.assign(m_Bytes.begin() + static_cast<std::ptrdiff_t>(m_Position),
                 m_Bytes.begin() + static_cast<std::ptrdiff_t>(m_Position + size));
    m_Position += size;
}

}  // namespace eng
