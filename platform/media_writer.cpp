// Movie writing on FFmpeg: the AVI muxer, the MPEG-4 Part 2 encoder and the
// PCM encoder, all bit-exact. Pictures are converted to YUV 4:2:0 here
// (BT.601, studio range) so that no converter's choice of code path can
// change the bytes.
#include "platform/media_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/debug.h"
#include "platform/media.h"
#include "platform/paths.h"

namespace plat {

namespace {

constexpr int kMinSide = 16;
constexpr int kMaxSide = 4096;
constexpr int kMaxFramesPerSecond = 120;
// The quantiser of every picture (2 is finest, 31 coarsest): flat colours
// and text stay clean at a small size.
constexpr int kQuantiser = 4;
// A picture that stands alone comes at least once in 25, so at 25 pictures a second a player
// seeking into the movie decodes about a second of pictures at most.
constexpr int kPicturesPerKey = 25;

std::string ErrorText(int error)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return text;
}

uint8_t Clamp8(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

// BT.601 studio range in fixed point; chroma from the mean of each 2 × 2.
void ToYuv420(const Surface& rgb, AVFrame& frame)
{
    for (int y = 0; y < rgb.height; ++y) {
        // The rows of a frame may be padded, so a row is found through linesize and not through
        // the width.
        uint8_t* row = frame.data[0] + static_cast<ptrdiff_t>(y) * frame.linesize[0];
        for (int x = 0; x < rgb.width; ++x) {
            const uint32_t p = rgb.At(x, y);
            const int r = static_cast<int>(p >> 16 & 0xFF), g = static_cast<int>(p >> 8 & 0xFF),
                      b = static_cast<int>(p & 0xFF);
            // The weights 66, 129 and 25 add up to 220, and the 128 rounds the shift. White gives
            // (220 * 255 + 128) >> 8 = 219, plus 16 is 235; black gives 16.
            row[x] = Clamp8(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
        }
    }
    // Halving the sides covers the whole picture because WriteMovie lets even sides through and
    // refuses odd ones.
    for (int y = 0; y < rgb.height / 2; ++y) {
        uint8_t* u = frame.data[1] + static_cast<ptrdiff_t>(y) * frame.linesize[1];
        uint8_t* v = frame.data[2] + static_cast<ptrdiff_t>(y) * frame.linesize[2];
        for (int x = 0; x < rgb.width / 2; ++x) {
            int r = 0, g = 0, b = 0;
            for (int k = 0; k < 4; ++k) {
                // Bit 0 of k picks the column and bit 1 the row: k = 3 reads the pixel (2x + 1, 2y
                // + 1).
                const uint32_t p = rgb.At(2 * x + (k & 1), 2 * y + (k >> 1));
                r += static_cast<int>(p >> 16 & 0xFF);
                g += static_cast<int>(p >> 8 & 0xFF);
                b += static_cast<int>(p & 0xFF);
            }
            // Adding 2 rounds the mean to the nearest value: a sum of 6 gives 2, where a plain
            // division would give 1.
            r = (r + 2) / 4;
            g = (g + 2) / 4;
            b = (b + 2) / 4;
            // The three weights add up to zero, so a grey pixel gives exactly 128. Pure blue gives
            // (112 * 255 + 128) >> 8 = 112, plus 128 is 240. Negative sums rely on the shift
            // rounding downwards.
            u[x] = Clamp8(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
            v[x] = Clamp8(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
        }
    }
}

// Owns the FFmpeg objects of one movie. Open comes first and once, then AddPicture and AddSound
// with rising positions, then Finish. Each of these returns false on failure and leaves the text
// in Reason; the caller must then stop and let the destructor release what was made. AddSound with
// samples needs an Open that asked for sound, since it reads the audio encoder's settings.
class Writer {
public:
    ~Writer()
    {
        // The free functions accept null, so this also works after an Open that stopped halfway.
        // The file is closed before its context goes, because the context holds the pointer to it;
        // after a successful Finish that pointer is already null.
        av_frame_free(&picture_);
        av_frame_free(&samples_);
        av_packet_free(&packet_);
        avcodec_free_context(&video_);
        avcodec_free_context(&audio_);
        if (format_ != nullptr) {
            avio_closep(&format_->pb);
            avformat_free_context(format_);
        }
    }

    bool Open(const std::string& real, const MovieFormat& f, bool withSound)
    {
        if (!Check(avformat_alloc_output_context2(&format_, nullptr, "avi", real.c_str()), "no AVI muxer")) {
            return false;
        }
        // Keeps data that varies between runs or library builds, such as the muxer's version text,
        // out of the file.
        format_->flags |= AVFMT_FLAG_BITEXACT;
        const AVCodec* mpeg4 = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
        if (mpeg4 == nullptr || (video_ = avcodec_alloc_context3(mpeg4)) == nullptr) {
            return Fail("no MPEG-4 encoder");
        }
        video_->width = f.width;
        video_->height = f.height;
        // One tick is one picture, which lets AddPicture use the picture's index as its timestamp.
        video_->time_base = AVRational{1, f.framesPerSecond};
        video_->framerate = AVRational{f.framesPerSecond, 1};
        video_->pix_fmt = AV_PIX_FMT_YUV420P;
        video_->gop_size = kPicturesPerKey;
        // Without B-frames the packets leave the encoder in display order.
        video_->max_b_frames = 0;
        video_->thread_count = 1;
        video_->flags |= AV_CODEC_FLAG_BITEXACT | AV_CODEC_FLAG_QSCALE;
        // FFmpeg takes the quality in lambda units, hence the factor; the QSCALE flag above makes
        // it a fixed quantiser instead of a bit rate target.
        video_->global_quality = FF_QP2LAMBDA * kQuantiser;
        // The flag has to be set before avcodec_open2, which is where the encoder prepares its
        // headers.
        if ((format_->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
            video_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        }
        // The stream is added after the encoder is open, because AddStream copies parameters that
        // opening may fill in.
        if (!Check(avcodec_open2(video_, mpeg4, nullptr), "the MPEG-4 encoder does not open") ||
            !AddStream(video_, videoStream_)) {
            return false;
        }
        // Without sound audio_ stays null, and Finish uses that to tell whether there is a sound
        // encoder to drain.
        if (withSound) {
            const AVCodec* pcm = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
            if (pcm == nullptr || (audio_ = avcodec_alloc_context3(pcm)) == nullptr) {
                return Fail("no PCM encoder");
            }
            audio_->sample_fmt = AV_SAMPLE_FMT_S16;
            audio_->sample_rate = static_cast<int>(kMediaAudioRate);
            av_channel_layout_default(&audio_->ch_layout, static_cast<int>(kMediaAudioChannels));
            audio_->time_base = AVRational{1, audio_->sample_rate};
            audio_->thread_count = 1;
            audio_->flags |= AV_CODEC_FLAG_BITEXACT;
            if (!Check(avcodec_open2(audio_, pcm, nullptr), "the PCM encoder does not open") ||
                !AddStream(audio_, audioStream_)) {
                return false;
            }
        }
        picture_ = av_frame_alloc();
        samples_ = av_frame_alloc();
        packet_ = av_packet_alloc();
        if (picture_ == nullptr || samples_ == nullptr || packet_ == nullptr) {
            return Fail("out of memory");
        }
        picture_->format = video_->pix_fmt;
        picture_->width = f.width;
        picture_->height = f.height;
        // The buffer is sized from the format, width and height set just above. The file is opened
        // this late so that a missing or refused encoder fails before anything is created.
        if (!Check(av_frame_get_buffer(picture_, 0), "no picture buffer") ||
            !Check(avio_open(&format_->pb, real.c_str(), AVIO_FLAG_WRITE), "the file cannot be made")) {
            return false;
        }
        // The header describes the streams, so both must exist by now. Writing it may also change
        // a stream's time base, which is why Encode converts timestamps.
        return Check(avformat_write_header(format_, nullptr), "the header cannot be written");
    }

    bool AddPicture(const Surface& rgb, int64_t index)
    {
        // The encoder may still hold a reference to the last picture; in that case this gives the
        // frame a buffer of its own, so that drawing does not alter the picture being encoded.
        if (!Check(av_frame_make_writable(picture_), "the picture buffer is busy")) {
            return false;
        }
        ToYuv420(rgb, *picture_);
        picture_->pts = index;
        picture_->quality = video_->global_quality;
        // Leaves the choice of key pictures to the encoder and its gop_size.
        picture_->pict_type = AV_PICTURE_TYPE_NONE;
        return Encode(video_, videoStream_, picture_);
    }

    bool AddSound(std::span<const int16_t> frames, int64_t firstFrame)
    {
        if (frames.empty()) {
            return true;
        }
        // The number of samples can differ from call to call, so the old buffer is dropped and a
        // new one is made. This also resets the fields, which is why they are set again.
        av_frame_unref(samples_);
        samples_->format = AV_SAMPLE_FMT_S16;
        samples_->sample_rate = audio_->sample_rate;
        // Counts sample frames, not values: 3200 stereo values are 1600 frames. The span must hold
        // whole frames, or the copy below would exceed the buffer's count.
        samples_->nb_samples = static_cast<int>(frames.size() / kMediaAudioChannels);
        if (!Check(av_channel_layout_copy(&samples_->ch_layout, &audio_->ch_layout), "no channel layout") ||
            !Check(av_frame_get_buffer(samples_, 0), "no sound buffer")) {
            return false;
        }
        // This sample format is interleaved, so both channels lie in the first plane.
        std::copy(frames.begin(), frames.end(), reinterpret_cast<int16_t*>(samples_->data[0]));
        samples_->pts = firstFrame;
        return Encode(audio_, audioStream_, samples_);
    }

    // Drains the encoders before the trailer, since the index must cover their last packets. The
    // result of closing is checked too, because buffered data may fail to reach the disk only
    // then.
    bool Finish()
    {
        if (!Encode(video_, videoStream_, nullptr) || (audio_ != nullptr && !Encode(audio_, audioStream_, nullptr))) {
            return false;
        }
        return Check(av_write_trailer(format_), "the index cannot be written") &&
               Check(avio_closep(&format_->pb), "the file cannot be closed");
    }

    const std::string& Reason() const { return reason_; }

private:
    bool Fail(std::string reason)
    {
        reason_ = std::move(reason);
        return false;
    }
    // FFmpeg reports errors as negative numbers; zero and above pass and leave the reason alone.
    bool Check(int result, const char* what) { return result >= 0 || Fail(std::string(what) + ": " + ErrorText(result)); }

    bool AddStream(AVCodecContext* codec, AVStream*& stream)
    {
        stream = avformat_new_stream(format_, nullptr);
        if (stream == nullptr) {
            return Fail("no stream");
        }
        stream->time_base = codec->time_base;
        return Check(avcodec_parameters_from_context(stream->codecpar, codec), "no stream parameters");
    }

    // Sends one frame (null: the end) and writes every packet it gives.
    bool Encode(AVCodecContext* codec, AVStream* stream, const AVFrame* frame)
    {
        // The loop below empties the encoder after each frame, so it has room for the next one and
        // a send does not have to be retried.
        if (!Check(avcodec_send_frame(codec, frame), "encoding failed")) {
            return false;
        }
        for (;;) {
            const int got = avcodec_receive_packet(codec, packet_);
            // EAGAIN means that the encoder wants another frame first, EOF that it is drained
            // after the null frame. Both are normal ends; one frame may give no packet at all.
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) {
                return true;
            }
            if (!Check(got, "encoding failed")) {
                return false;
            }
            // Tick 3 of a 1/25 base becomes tick 6 if the muxer chose 1/50.
            av_packet_rescale_ts(packet_, codec->time_base, stream->time_base);
            packet_->stream_index = stream->index;
            // The muxer takes over the packet's data and leaves packet_ blank, ready for the next
            // receive without an unref here.
            if (!Check(av_interleaved_write_frame(format_, packet_), "writing failed")) {
                return false;
            }
        }
    }

    AVFormatContext* format_ = nullptr;
    AVCodecContext* video_ = nullptr;
    AVCodecContext* audio_ = nullptr;
    // The streams belong to format_ and are freed with it.
    AVStream* videoStream_ = nullptr;
    AVStream* audioStream_ = nullptr;
    AVFrame* picture_ = nullptr;
    AVFrame* samples_ = nullptr;
    AVPacket* packet_ = nullptr;
    std::string reason_;
};

}  // namespace

bool WriteMovie(std::string_view path, const MovieFormat& format, const MoviePainter& paint,
                std::span<const int16_t> sound)
{
    const std::string name(path);
    const auto side = [](int v) { return v >= kMinSide && v <= kMaxSide && v % 2 == 0; };
    if (!side(format.width) || !side(format.height) || format.framesPerSecond < 1 ||
        format.framesPerSecond > kMaxFramesPerSecond || format.pictureCount < 1 || !paint ||
        sound.size() % kMediaAudioChannels != 0) {
        DebugPrintf("Movie %s not written: bad format %dx%d, %d pictures at %d per second\n", name.c_str(),
                    format.width, format.height, format.pictureCount, format.framesPerSecond);
        return false;
    }
    const std::string real = ResolvePath(name);
    bool ok = false;
    std::string reason;
    {
        // The inner block destroys the writer, and so closes the file, before a failed movie is
        // removed below.
        Writer writer;
        if (writer.Open(real, format, !sound.empty())) {
            Surface picture(format.width, format.height);
            const size_t totalFrames = sound.size() / kMediaAudioChannels;
            ok = true;
            for (int i = 0; ok && i < format.pictureCount; ++i) {
                paint(i, picture);
                // The sound that plays under this picture.
                const auto at = [&](int n) {
                    // Counting from the start of the movie keeps rounding from adding up: at a
                    // rate of 1000 and 30 pictures a second the bounds are 0, 33, 66, 100. The
                    // minimum gives pictures after the end of the sound an empty span, which
                    // AddSound accepts.
                    return std::min<size_t>(totalFrames, static_cast<size_t>(n) * kMediaAudioRate /
                                                             static_cast<size_t>(format.framesPerSecond));
                };
                const size_t first = at(i);
                const size_t end = i + 1 == format.pictureCount ? totalFrames : at(i + 1);
                ok = writer.AddPicture(picture, i) &&
                     writer.AddSound(sound.subspan(first * kMediaAudioChannels, (end - first) * kMediaAudioChannels),
                                     static_cast<int64_t>(first));
            }
            ok = ok && writer.Finish();
        }
        // Copied out here because the text dies with the writer.
        reason = writer.Reason();
    }
    if (!ok) {
        DebugPrintf("Movie %s not written: %s\n", name.c_str(), reason.c_str());
        std::remove(real.c_str());
    }
    return ok;
}

}  // namespace plat
