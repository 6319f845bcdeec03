/*
 * Runs the encoder program as a child process, sends it raw pictures and sound over two sockets
 * and reads its complaints from a pipe. PushPicture and PushSound only queue under m_Lock, and two
 * writer threads empty the queues, so a slow program does not stall the caller. Finish sets the
 * end counts; the writers then fill their streams up to them and close, which lets the program
 * complete the file. A third thread collects the child and sets the outcome. The order is Start,
 * pushes, Finish, Wait, and the destructor makes up for a missing Finish or Wait.
 */
#include "game/capture/VideoEncoder.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fmt/format.h>

extern char** environ;

namespace qm {
namespace {

constexpr size_t k_KeptProgramOutput = 8192;  // bytes of the program's complaints kept for the message
constexpr int k_FirstFreeFd = 64;             // child ends are moved above the numbers they are given

// Writes all of it; false once the other side is gone. No signal is raised for a closed reader.
bool SendAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        // A stream socket may take only part: if 4096 of 6000 bytes go, the next round sends the
        // remaining 1904 from there.
        const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

// Line ends at the tail are cut first, or text ending in a newline would give an empty last line.
std::string LastLine(const std::string& text) {
    std::string trimmed = text;
    while (!trimmed.empty() && (trimmed.back() == '\n' || trimmed.back() == '\r')) trimmed.pop_back();
    const size_t start = trimmed.find_last_of('\n');
    return start == std::string::npos ? trimmed : trimmed.substr(start + 1);
}

}  // namespace

std::optional<std::filesystem::path> VideoEncoder::FindProgram(std::string_view name, std::string_view searchPath) {
    auto runnable = [](const std::filesystem::path& file) {
        // Takes the error instead of throwing, so an unreadable folder on the path merely does not
        // match.
        std::error_code error;
        return std::filesystem::is_regular_file(file, error) && ::access(file.c_str(), X_OK) == 0;
    };
    if (name.empty()) return std::nullopt;
    // A name with a slash is a path already and is not looked up in the search path.
    if (name.find('/') != std::string_view::npos) {
        const std::filesystem::path file{std::string(name)};
        return runnable(file) ? std::optional(file) : std::nullopt;
    }
    size_t start = 0;
    // The end position is allowed as a start: it stands for the empty entry after a trailing
    // colon, and moving to end + 1 then ends the loop.
    while (start <= searchPath.size()) {
        size_t end = searchPath.find(':', start);
        if (end == std::string_view::npos) end = searchPath.size();
        const std::string_view folder = searchPath.substr(start, end - start);
        // An empty entry would mean the working folder; a program is never picked up from there.
        if (!folder.empty()) {
            const std::filesystem::path file = std::filesystem::path(std::string(folder)) / std::string(name);
            if (runnable(file)) return file;
        }
        start = end + 1;
    }
    return std::nullopt;
}

VideoEncoder::~VideoEncoder() {
    if (!m_Started) return;
    if (!m_Finishing) {
        // Without a Finish the video ends after the last accepted picture: index 89 at 30 per
        // second gives 90 / 30 = 3 s. The lock is let go before Finish, which takes it itself.
        int64_t last = 0;
        {
            std::lock_guard lock(m_Lock);
            last = m_LastIndex + 1;
        }
        Finish(static_cast<double>(last) / m_Format.framesPerSecond);
    }
    // Destroying a std::thread that is still joinable ends the whole process.
    Wait();
}

bool VideoEncoder::Start(const std::filesystem::path& program, const std::filesystem::path& output,
                         const VideoFormat& format) {
    // One object runs one program. A start that failed leaves m_Started false, so the writers and
    // the destructor have nothing to do.
    if (m_Started) return false;
    m_Format = format;
    int video[2] = {-1, -1};
    int sound[2] = {-1, -1};
    int errors[2] = {-1, -1};
    auto closeAll = [&] {
        for (int fd : {video[0], video[1], sound[0], sound[1], errors[0], errors[1]})
            if (fd >= 0) ::close(fd);
    };
    // Close-on-exec keeps this process's ends out of the child, where a stray copy of a writing
    // end would keep a stream from ever ending.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, video) != 0 ||
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sound) != 0 || ::pipe2(errors, O_CLOEXEC) != 0) {
        // The error text is made before closeAll, as closing could change errno.
        SetError(VideoOutcome::Failed, fmt::format("cannot make the streams: {}", std::strerror(errno)));
        closeAll();
        return false;
    }
    // Above the low numbers, so that putting one end on 3 never overwrites another before it is moved.
    const int childVideo = ::fcntl(video[1], F_DUPFD_CLOEXEC, k_FirstFreeFd);
    const int childSound = ::fcntl(sound[1], F_DUPFD_CLOEXEC, k_FirstFreeFd);
    const int childErrors = ::fcntl(errors[1], F_DUPFD_CLOEXEC, k_FirstFreeFd);

    const std::string size = fmt::format("{}x{}", format.width, format.height);
    const std::string rate = std::to_string(format.framesPerSecond);
    const std::string sampleRate = std::to_string(format.sampleRate);
    const std::string channels = std::to_string(format.channels);
    // The streams are raw and fully described here: the program must not sit reading seconds of one
    // to learn its format while the other backs up.
    const std::vector<std::string> quickInput = {"-probesize",         "32", "-analyzeduration", "0",
                                                 "-thread_queue_size", "64"};
    // The first argument is by custom the program's own name; the path to run is given to
    // posix_spawn separately.
    std::vector<std::string> arguments = {program.filename().string(), "-hide_banner", "-nostdin", "-loglevel",
                                          "error"};
    arguments.insert(arguments.end(), quickInput.begin(), quickInput.end());
    for (const char* argument : {"-f", "rawvideo", "-pix_fmt", "rgb24", "-video_size"})
        arguments.emplace_back(argument);
    // The numbers in pipe:3 and pipe:4 must match the descriptors placed by the dup2 actions
    // below.
    arguments.insert(arguments.end(), {size, "-framerate", rate, "-i", "pipe:3"});
    // Input options hold only for the next -i, so the second stream needs them again.
    arguments.insert(arguments.end(), quickInput.begin(), quickInput.end());
    arguments.insert(arguments.end(), {"-f", "f32le", "-ar", sampleRate, "-ac", channels, "-i", "pipe:4"});
    // Video is taken from the first input and sound from the second. With its input closed the
    // program cannot ask about an existing output file, so -y answers beforehand. The yuv420p
    // format of libx264 needs an even width and height.
    for (const char* argument :
         {"-map", "0:v", "-map", "1:a", "-c:v", "libx264", "-preset", "superfast", "-pix_fmt", "yuv420p", "-c:a", "aac",
          "-b:a", "160k", "-movflags", "+faststart", "-f", "mp4", "-y"})
        arguments.emplace_back(argument);
    arguments.push_back(output.string());
    std::vector<char*> argv;
    // These pointers lead into the strings of arguments, which must not change or grow until the
    // spawn is done.
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // The copies made by dup2 lose the close-on-exec flag, so 2, 3 and 4 stay open in the program
    // while the originals close.
    posix_spawn_file_actions_adddup2(&actions, childErrors, 2);
    posix_spawn_file_actions_adddup2(&actions, childVideo, 3);
    posix_spawn_file_actions_adddup2(&actions, childSound, 4);
    // The child starts with the signals at their defaults, whatever this process ignores or blocks.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    // The mask and the default set count only when these flags name them.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // The error comes back as the return value and not in errno, which is why the message below
    // uses it directly.
    const int spawned = ::posix_spawn(&m_Pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // This process must give up its copies of the child's ends: an error pipe still held open here
    // would never reach its end, and Reap would wait for good.
    for (int fd : {childVideo, childSound, childErrors})
        if (fd >= 0) ::close(fd);
    ::close(video[1]);
    ::close(sound[1]);
    ::close(errors[1]);
    if (spawned != 0) {
        ::close(video[0]);
        ::close(sound[0]);
        ::close(errors[0]);
        m_Pid = -1;
        SetError(VideoOutcome::NoProgram, fmt::format("cannot start {}: {}", program.string(), std::strerror(spawned)));
        return false;
    }
    // Descriptors and m_Started are set before the threads start, since the threads use them at
    // once.
    m_VideoFd = video[0];
    m_SoundFd = sound[0];
    m_ErrorFd = errors[0];
    m_Started = true;
    m_PictureThread = std::thread([this] { WritePictures(); });
    m_SoundThread = std::thread([this] { WriteSound(); });
    m_ReapThread = std::thread([this] { Reap(); });
    return true;
}

bool VideoEncoder::PushPicture(eng::Image picture, int64_t index) {
    if (!m_Started || m_Finishing) return false;
    // The raw stream has no frame marks, so one picture of a wrong size would shift all those
    // after it. At 1280 by 720 exactly 2764800 bytes are expected.
    if (picture.width != m_Format.width || picture.height != m_Format.height || picture.channels != 3 ||
        picture.pixels.size() != size_t(picture.width) * size_t(picture.height) * 3) {
        ++m_Dropped;
        return false;
    }
    {
        std::lock_guard lock(m_Lock);
        // Slots must rise, and a full queue refuses the new picture instead of making the caller
        // wait; WritePictures later covers the gap.
        if (index <= m_LastIndex || m_Pictures.size() >= k_QueuedPictures) {
            ++m_Dropped;
            return false;
        }
        m_LastIndex = index;
        m_Pictures.emplace_back(index, std::move(picture));
    }
    // Both writers sleep on the same condition, so waking just one could wake the wrong one.
    m_Wake.notify_all();
    return true;
}

void VideoEncoder::PushSound(std::span<const float> interleaved) {
    if (!m_Started || m_Finishing || interleaved.empty()) return;
    {
        std::lock_guard lock(m_Lock);
        // Counted in samples: 2 s at 48000 with two channels would be 192000. The cast comes
        // before the channels are multiplied in, so the cut falls between whole sound frames and
        // the channels keep their places.
        const size_t most = static_cast<size_t>(k_QueuedSound * m_Format.sampleRate) * size_t(m_Format.channels);
        m_Sound.insert(m_Sound.end(), interleaved.begin(), interleaved.end());
        // A stalled writer loses the oldest sound, never the game's time.
        if (m_Sound.size() > most) m_Sound.erase(m_Sound.begin(), m_Sound.end() - static_cast<ptrdiff_t>(most));
    }
    m_Wake.notify_all();
}

// Only the first call counts; later ones leave the chosen end as it is.
void VideoEncoder::Finish(double seconds) {
    if (!m_Started || m_Finishing) return;
    {
        std::lock_guard lock(m_Lock);
        const double clamped = std::max(0.0, seconds);
        // Rounded to the nearest slot, with at least one picture: 2.49 s at 30 per second is 74.7,
        // so 75.
        m_EndPictures = std::max<int64_t>(1, static_cast<int64_t>(clamped * m_Format.framesPerSecond + 0.5));
        m_EndSound = static_cast<int64_t>(clamped * m_Format.sampleRate + 0.5);
        // Set under the lock, so that a writer about to sleep cannot miss the wake and finds the
        // end counts ready.
        m_Finishing = true;
    }
    m_Wake.notify_all();
}

// Only joins the threads and does not ask them to end, so Finish has to come first. A repeated
// call finds nothing left to join.
void VideoEncoder::Wait() {
    if (m_PictureThread.joinable()) m_PictureThread.join();
    if (m_SoundThread.joinable()) m_SoundThread.join();
    if (m_ReapThread.joinable()) m_ReapThread.join();
}

std::string VideoEncoder::Error() const {
    std::lock_guard lock(m_Lock);
    return m_Error;
}

void VideoEncoder::SetError(VideoOutcome outcome, std::string error) {
    {
        std::lock_guard lock(m_Lock);
        // Stored before the outcome, so whoever sees the failure also finds its message.
        m_Error = std::move(error);
    }
    m_Outcome = outcome;
}

void VideoEncoder::WritePictures() {
    const size_t frameBytes = size_t(m_Format.width) * size_t(m_Format.height) * 3;
    std::vector<uint8_t> last(frameBytes, 0);  // black until the first picture
    int64_t next = 0;                          // the slot the file needs next
    bool open = true;
    auto write = [&](const std::vector<uint8_t>& pixels) {
        // Once the program is gone nothing more is sent, but the loop goes on emptying the queue
        // until Finish.
        if (open && !SendAll(m_VideoFd, pixels.data(), pixels.size())) open = false;
        if (open) ++m_Written;
        ++next;
    };
    while (true) {
        std::unique_lock lock(m_Lock);
        m_Wake.wait(lock, [&] { return !m_Pictures.empty() || m_Finishing; });
        // Reached only when finishing, as the wait ends on an empty queue for no other reason;
        // queued pictures are therefore written first.
        if (m_Pictures.empty()) {
            const int64_t end = m_EndPictures;
            lock.unlock();
            // The last picture stands until the recording's end.
            while (open && next < end) write(last);
            break;
        }
        // Taken out under the lock and sent without it, so PushPicture does not wait for a slow
        // program.
        auto [index, picture] = std::move(m_Pictures.front());
        m_Pictures.pop_front();
        lock.unlock();
        // Slots whose pictures were dropped keep showing the one before.
        while (open && next < index) write(last);
        last = std::move(picture.pixels);
        // With next at 5 and a picture for 8, slots 5 to 7 repeat the old picture, 8 gets the new
        // one and next becomes 9. The test fails when the stream closed on the way.
        if (next == index) write(last);
    }
    ::shutdown(m_VideoFd, SHUT_WR);
    ::close(m_VideoFd);
    m_VideoFd = -1;
}

void VideoEncoder::WriteSound() {
    const size_t channels = size_t(m_Format.channels);
    int64_t written = 0;  // sound frames
    bool open = true;
    std::vector<float> batch;
    while (true) {
        std::unique_lock lock(m_Lock);
        m_Wake.wait(lock, [&] { return !m_Sound.empty() || m_Finishing; });
        // True only with the queue empty, so sound still waiting is handled before the silence is
        // added.
        const bool finishing = m_Finishing && m_Sound.empty();
        const int64_t end = m_EndSound;
        // Takes the whole queue in one step and leaves the emptied batch in its place, which keeps
        // the lock short for the mixer.
        batch.swap(m_Sound);
        m_Sound.clear();
        lock.unlock();
        if (finishing) {
            // Silence up to the end: a stall or a silent game still gives sound as long as the picture.
            std::vector<float> silence(size_t(4800) * channels, 0.0f);
            while (open && written < end) {
                // Sent in pieces of at most 4800 frames: a gap of 5000 goes out as 4800 and then
                // 200.
                const int64_t frames = std::min<int64_t>(end - written, 4800);
                open = SendAll(m_SoundFd, reinterpret_cast<const uint8_t*>(silence.data()),
                               size_t(frames) * channels * sizeof(float));
                written += frames;
            }
            break;
        }
        if (m_Finishing) {
            // Sound rendered after the recording's end is not part of it.
            const int64_t room = std::max<int64_t>(0, end - written);
            batch.resize(std::min(batch.size(), size_t(room) * channels));
        }
        if (open && !batch.empty())
            open = SendAll(m_SoundFd, reinterpret_cast<const uint8_t*>(batch.data()), batch.size() * sizeof(float));
        // Counts sound frames, not samples: 960 samples in two channels add 480.
        written += static_cast<int64_t>(batch.size() / channels);
        batch.clear();
    }
    ::shutdown(m_SoundFd, SHUT_WR);
    ::close(m_SoundFd);
    m_SoundFd = -1;
}

// Reads the complaints to their end before waiting for the child, as a program blocked on a full
// pipe would never exit.
void VideoEncoder::Reap() {
    std::string said;
    char buffer[1024];
    while (true) {
        const ssize_t got = ::read(m_ErrorFd, buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        said.append(buffer, size_t(got));
        // Drops the oldest text, since the reason for a failure tends to come last: 8000 bytes
        // plus 1024 lose the first 832.
        if (said.size() > k_KeptProgramOutput) said.erase(0, said.size() - k_KeptProgramOutput);
    }
    ::close(m_ErrorFd);
    m_ErrorFd = -1;
    int status = 0;
    while (::waitpid(m_Pid, &status, 0) < 0 && errno == EINTR) {
    }
    {
        std::lock_guard lock(m_Lock);
        m_ProgramOutput = said;
    }
    // A clean exit counts as success only after Finish; before it, the program has left a
    // recording still running.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        if (m_Finishing) {
            m_Outcome = VideoOutcome::Finished;
            return;
        }
        SetError(VideoOutcome::Failed, "the encoder stopped before the recording ended");
        return;
    }
    // Looked for in all the kept text, as other complaints may follow it.
    if (said.find("No space left") != std::string::npos) {
        SetError(VideoOutcome::DiskFull, "the disk is full");
        return;
    }
    const std::string line = LastLine(said);
    // With no words from the program the raw wait status is shown, in which exit code 1 reads as
    // 256.
    SetError(VideoOutcome::Failed, line.empty() ? fmt::format("the encoder ended with status {}", status) : line);
}

}  // namespace qm
