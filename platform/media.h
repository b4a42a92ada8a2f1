#pragma once
// Movie playback, standing in for the DirectShow filter graph: FFmpeg reads
// the file and decodes it on a thread of its own; video frames become RGBA
// pictures that the main thread draws with OpenGL into a rectangle of the
// window when they fall due on the playback clock; the sound track goes to
// an audio output as 16-bit stereo at 44.1 kHz. Completion and failure come
// out as events, as the graph's event queue gave them.
//
// The playback clock is the system tick count (plat::TickCount), so tests
// drive playback with an injected clock. Every operation but the decoding
// itself runs on the main thread; drawing needs the window's OpenGL context
// current.
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace plat {

// Event codes of a movie (the values of the codes they stand in for).
inline constexpr int32_t EC_COMPLETE = 0x01;
inline constexpr int32_t EC_USERABORT = 0x02;
inline constexpr int32_t EC_ERRORABORT = 0x03;

inline constexpr uint32_t kMediaAudioRate = 44100;
inline constexpr uint32_t kMediaAudioChannels = 2;

// Where a movie's sound goes: interleaved 16-bit stereo frames at
// kMediaAudioRate. Called from the decoding thread (Write) and from the main
// thread (the rest); an implementation keeps whatever it is given.
class MediaAudioOut {
public:
    virtual ~MediaAudioOut() = default;
    virtual void Write(const int16_t* frames, size_t count) = 0;
    virtual void Pause(bool paused) = 0;
    // Drops the sound queued so far (the movie stops or starts again).
    virtual void Flush() = 0;
    // Called on every frame of playback, to keep the sound flowing.
    virtual void Service() {}
};

// The movie's own sound device on plat/audio, as the system's movie player
// had one: a looping one-second buffer kept filled ahead of its play cursor.
// Null when no device can be made.
std::unique_ptr<MediaAudioOut> MakeDeviceMediaAudio();

// Makes the audio output of each movie that has a sound track: by default
// MakeDeviceMediaAudio; a factory that returns null plays movies silently.
// Null restores the default. Returns the previous factory.
using MediaAudioFactory = std::function<std::unique_ptr<MediaAudioOut>()>;
MediaAudioFactory SetMediaAudioFactory(MediaAudioFactory factory);

class MediaPlayer {
public:
    // Opens the file and decodes its first picture; null (with a debugger
    // line) when the file is missing, has no video stream, or cannot be
    // decoded.
    static std::unique_ptr<MediaPlayer> Open(std::string_view path);
    ~MediaPlayer();
    MediaPlayer(const MediaPlayer&) = delete;
    MediaPlayer& operator=(const MediaPlayer&) = delete;

    int Width() const;
    int Height() const;
    bool HasAudio() const;
    // The movie's length in milliseconds, when the file tells it (else 0).
    uint32_t DurationMs() const;

    // Starts playing, or goes on after Pause. After Stop, or once the movie
    // ended, it starts again from the beginning.
    void Run();
    void Pause();
    // Stops and rewinds to the first picture.
    void Stop();
    bool IsRunning() const;

    // Takes the next event (EC_COMPLETE once the last picture's time has
    // passed, EC_ERRORABORT when the file stopped decoding); false when none
    // waits. Advances playback to the clock's time first.
    bool GetEvent(int32_t& code);
    // Whether an event waits (after advancing playback), without taking it.
    bool EventWaiting();
    // Waits up to timeoutMs of the playback clock's pacing for completion or
    // failure; true with the code when the movie ended.
    bool WaitForCompletion(uint32_t timeoutMs, int32_t& code);

    // Draws the picture that is due into the rectangle (x, y from the top
    // left, in pixels) of a viewport viewportWidth × viewportHeight; the
    // rest of the viewport is cleared to black. False before any picture.
    bool Draw(int x, int y, int width, int height, int viewportWidth, int viewportHeight);
    // Frees the GL texture (call with the context current, before the
    // context goes); Draw makes a new one when needed.
    void ReleaseGL();

    // Pictures handed to the screen so far (for the tests' bookkeeping).
    uint64_t PicturesShown() const;

    struct Impl;

private:
    explicit MediaPlayer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace plat
