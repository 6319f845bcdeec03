/*
 * Records one video at a time from the frame loop and takes single photos. StartVideo checks the
 * program, the lens, the disk and the file name before m_Encoder is set, and Update then feeds
 * that encoder pictures, plus silence when no mixer is tapped. With a mixer, sound goes straight
 * into the encoder through the tap, which holds a raw pointer, so the tap must be gone before the
 * encoder is. StopVideo hands the encoder to m_Closing, and Reap reports and drops it once its
 * outcome is known.
 */
#include "game/capture/CaptureRecorder.h"

#include <cmath>
#include <cstdlib>
#include <system_error>
#include <utility>

#include "engine/audio/AudioSystem.h"
#include "engine/render/Camera.h"
#include "engine/system/Log.h"
#include "engine/system/Time.h"
#include "game/capture/CaptureFiles.h"

namespace qm {
namespace {

// The free room of the folder's file system, looked up at its nearest existing ancestor.
std::optional<uintmax_t> FreeRoom(std::filesystem::path folder) {
    // With only /home/u existing, a folder /home/u/Videos/Game is measured at /home/u, since a
    // folder that is not there yet cannot be asked for its room.
    std::error_code error;
    while (!folder.empty() && !std::filesystem::exists(folder, error)) {
        // The root is its own parent, so without this the climb would not end.
        if (folder == folder.parent_path()) break;
        folder = folder.parent_path();
    }
    const std::filesystem::space_info space = std::filesystem::space(folder, error);
    // No value means the room is unknown, and the callers then do not treat the disk as full.
    if (error) return std::nullopt;
    return space.available;
}

void RemoveQuietly(const std::filesystem::path& file) {
    std::error_code error;
    std::filesystem::remove(file, error);
}

void Untap() {
    if (eng::AudioSystem* audio = eng::AudioSystem::Current()) audio->SetMixTap(nullptr);
}

}  // namespace

CaptureRecorder::CaptureRecorder() = default;

// Blocks until the videos still being written are complete.
CaptureRecorder::~CaptureRecorder() { FinishAll(); }

void CaptureRecorder::Say(std::string message, std::string_view notice, bool warning) {
    m_Notice = notice;
    if (warning)
        eng::LogWarning("{}", message);
    else
        eng::LogInfo("{}", message);
    // The tablet shows the words without the log's prefix.
    constexpr std::string_view k_Prefix = "[Quillmarch] Camera: ";
    // Searching backwards from position 0 tests the start alone. This comes after the logging
    // because the message may be moved from here.
    m_Message = message.rfind(k_Prefix, 0) == 0 ? message.substr(k_Prefix.size()) : std::move(message);
}

// Zero without an encoder, so the length has to be read before m_Encoder is moved or reset.
double CaptureRecorder::RecordedSeconds() const {
    return m_Encoder ? std::max(0.0, eng::Time::RealNow() - m_StartedAt) : 0.0;
}

// A video already running counts as success and goes on with the lens it has. Each later check
// leaves without touching the recording state, so a refusal leaves nothing to undo but the
// reserved file.
bool CaptureRecorder::StartVideo(eng::Camera& lens) {
    if (m_Encoder) return true;
    const char* searchPath = std::getenv("PATH");
    const auto program = VideoEncoder::FindProgram(k_Program, searchPath ? searchPath : "");
    if (!program) {
        Say("[Quillmarch] Camera: cannot record video: the program 'ffmpeg' was not found; install ffmpeg to record",
            "Install ffmpeg to record video", true);
        return false;
    }
    const std::shared_ptr<eng::RenderTarget>& target = lens.Target();
    if (!target) {
        Say("[Quillmarch] Camera: cannot record video: the lens draws no picture", "No picture to record", true);
        return false;
    }
    const std::filesystem::path folder = CaptureFiles::FolderFor(UserFolder::Videos);
    const std::optional<uintmax_t> room = FreeRoom(folder);
    if (room && *room < k_LeastFreeBytes) {
        Say(fmt::format("[Quillmarch] Camera: the disk is full: no room to record in {}", folder.string()), "Disk full",
            true);
        return false;
    }
    std::string error;
    const std::filesystem::path file = CaptureFiles::Reserve(folder, CaptureFiles::Stem(), ".mp4", error);
    if (file.empty()) {
        Say(fmt::format("[Quillmarch] Camera: cannot record video: {}", error), "Cannot save videos", true);
        return false;
    }
    // The size is fixed here for the whole video: the encoder drops pictures of another size if
    // the target changes later.
    VideoFormat format;
    format.width = target->Width();
    format.height = target->Height();
    format.framesPerSecond = k_FramesPerSecond;
    format.sampleRate = eng::AudioSystem::k_MixRate;
    format.channels = eng::AudioSystem::k_MixChannels;
    auto encoder = std::make_unique<VideoEncoder>();
    if (!encoder->Start(*program, file, format)) {
        RemoveQuietly(file);
        Say(fmt::format("[Quillmarch] Camera: cannot record video: {}", encoder->Error()), "Cannot start the recording",
            true);
        return false;
    }
    m_Encoder = std::move(encoder);
    m_VideoFile = file;
    // The clock starts only once the program runs, so its start-up time is not part of the video.
    m_StartedAt = eng::Time::RealNow();
    m_NextPicture = 0;
    m_SilenceFed = 0;
    m_Tapped = false;
    if (eng::AudioSystem* audio = eng::AudioSystem::Current()) {
        // The pointer stays valid when StopVideo moves the owner into m_Closing, as the encoder
        // itself does not move.
        VideoEncoder* into = m_Encoder.get();
        m_Tapped = audio->SetMixTap([into](std::span<const float> interleaved) { into->PushSound(interleaved); });
    }
    Say(fmt::format("[Quillmarch] Camera: recording to {}", file.string()), "", false);
    return true;
}

void CaptureRecorder::StopVideo() {
    if (!m_Encoder) return;
    // The sound stops reaching the encoder before anything else happens to it.
    Untap();
    const double seconds = RecordedSeconds();
    m_Encoder->Finish(seconds);
    // The encoder finishes its file on its own threads, and m_Encoder is now empty, so a new video
    // can start meanwhile.
    m_Closing.emplace_back(std::move(m_Encoder), m_VideoFile);
    m_Message = fmt::format("saving {:.0f} s of video to {}", seconds, m_VideoFile.string());
    m_Notice = "Saving video";
}

// The reason must not point into the encoder, which is destroyed before the words are used; Update
// passes a copy.
void CaptureRecorder::Abandon(const std::string& reason) {
    Untap();
    // The writer threads sleep until pictures or sound arrive or the end is announced, so Wait
    // without Finish could block for good.
    m_Encoder->Finish(RecordedSeconds());
    m_Encoder->Wait();
    const VideoOutcome outcome = m_Encoder->Outcome();
    const std::string file = m_VideoFile.string();
    m_Encoder.reset();
    if (outcome == VideoOutcome::DiskFull)
        Say(fmt::format("[Quillmarch] Camera: the disk is full: the recording stopped and {} may be cut short", file),
            "Disk full: recording stopped", true);
    else
        Say(fmt::format("[Quillmarch] Camera: the recording stopped: {} ({})", reason, file), "Recording stopped",
            true);
}

void CaptureRecorder::Reap() {
    for (auto it = m_Closing.begin(); it != m_Closing.end();) {
        VideoEncoder& encoder = *it->first;
        const VideoOutcome outcome = encoder.Outcome();
        // Asked before Wait, so that a video still being written does not hold up the frame.
        if (outcome == VideoOutcome::Running) {
            ++it;
            continue;
        }
        encoder.Wait();
        const std::string file = it->second.string();
        if (outcome == VideoOutcome::Finished)
            Say(fmt::format("[Quillmarch] Camera: video saved to {} ({} late pictures dropped)", file,
                            encoder.DroppedPictures()),
                "Video saved", false);
        else if (outcome == VideoOutcome::DiskFull)
            Say(fmt::format("[Quillmarch] Camera: the disk is full: the video {} could not be finished", file),
                "Disk full: video not saved", true);
        else
            Say(fmt::format("[Quillmarch] Camera: the video {} could not be finished: {}", file, encoder.Error()),
                "Video could not be saved", true);
        it = m_Closing.erase(it);
    }
}

void CaptureRecorder::Update(eng::Camera* lens) {
    Reap();
    if (!m_Encoder) return;
    if (m_Encoder->Outcome() != VideoOutcome::Running) {
        Abandon(m_Encoder->Error());
        return;
    }
    if (!m_Tapped) {
        // Without a mixer the game is silent, and the file says so as time passes: the encoder
        // waits for both streams, so a missing one would hold the pictures back.
        const int64_t soundDue = static_cast<int64_t>(RecordedSeconds() * eng::AudioSystem::k_MixRate);
        // If the mix rate is 48000, then at 2 s 96000 frames are due; with 95200 given, 800 more
        // are pushed.
        if (soundDue > m_SilenceFed) {
            m_Silence.assign(size_t(soundDue - m_SilenceFed) * eng::AudioSystem::k_MixChannels, 0.0f);
            m_Encoder->PushSound(m_Silence);
            m_SilenceFed = soundDue;
        }
    }
    // Slots follow the clock, not the frame count: at 1.05 s slot 31 is due, and if the next frame
    // comes at 1.21 s slot 36 is taken. The encoder fills 32 to 35 by repeating the picture
    // before.
    const int64_t due = static_cast<int64_t>(std::floor(RecordedSeconds() * k_FramesPerSecond));
    if (due < m_NextPicture || !lens) return;
    // The slot is used up even if the read gives nothing, so it is not tried again next frame.
    m_NextPicture = due + 1;
    // The lens drew last frame; a picture it never drew (no graphics) is simply not there.
    eng::Image picture = lens->ReadPixels(3);
    if (!picture.Empty()) m_Encoder->PushPicture(std::move(picture), due);
}

std::optional<std::filesystem::path> CaptureRecorder::TakePhoto(eng::Camera& lens) {
    eng::Image picture = lens.Target() ? lens.ReadPixels(3) : eng::Image{};
    // A lens that has drawn nothing yet is made to draw once before the photo is given up.
    if (picture.Empty() && lens.Target() && lens.Render()) picture = lens.ReadPixels(3);
    if (picture.Empty()) {
        Say("[Quillmarch] Camera: the photo could not be taken: the lens has no picture", "No picture", true);
        return std::nullopt;
    }
    const std::filesystem::path folder = CaptureFiles::FolderFor(UserFolder::Pictures);
    std::string error;
    const std::filesystem::path file = CaptureFiles::Reserve(folder, CaptureFiles::Stem(), ".png", error);
    if (file.empty()) {
        Say(fmt::format("[Quillmarch] Camera: the photo could not be saved: {}", error), "Cannot save photos", true);
        return std::nullopt;
    }
    if (!picture.WritePng(file)) {
        RemoveQuietly(file);
        const std::optional<uintmax_t> room = FreeRoom(folder);
        if (room && *room < k_LeastFreeBytes)
            Say(fmt::format("[Quillmarch] Camera: the disk is full: the photo could not be saved in {}",
                            folder.string()),
                "Disk full: photo not saved", true);
        else
            Say(fmt::format("[Quillmarch] Camera: the photo could not be written to {}", file.string()),
                "Photo could not be saved", true);
        return std::nullopt;
    }
    Say(fmt::format("[Quillmarch] Camera: photo saved to {}", file.string()), "Photo saved", false);
    return file;
}

// StopVideo first moves a running video into m_Closing, so that the wait covers it too. After Wait
// the outcomes are settled, and Reap reports them and leaves the list empty.
void CaptureRecorder::FinishAll() {
    StopVideo();
    for (auto& closing : m_Closing) closing.first->Wait();
    Reap();
}

}  // namespace qm
