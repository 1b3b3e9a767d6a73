/*
 * Encodes pictures and mono sound with FFmpeg and muxes both into MP4 or Matroska. writeMovie
 * drives one Encoder: for each frame it passes the picture, then the sound up to that frame's end,
 * so the two streams advance together. Both leave their encoders through send, which hands packets
 * to the muxer. The muxer's bytes come back through Sink to the target. finish has to come last,
 * and committing the target is left to the caller.
 */
#include "movie_writer.h"

#include "render_options.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace skyhum::render
{
namespace
{
constexpr const char* videoEncoder = "libx264";
// Fast enough for a minute of movie in well under half a minute on two
// cores; the pictures are plain lines on black, which compress well anyway.
constexpr const char* videoPreset = "veryfast";
constexpr int keyFrameInterval = 2 * movieFramesPerSecond; // lets a player jump within two seconds
constexpr int aacBitRate = 192000;
constexpr int flacBits = 24;
constexpr double flacFullScale = 8388608.0; // 2^23

const char* audioEncoderOf(MovieContainer container)
{
    return container == MovieContainer::Mp4 ? "aac" : "flac";
}

const char* muxerOf(MovieContainer container)
{
    return container == MovieContainer::Mp4 ? "mp4" : "matroska";
}

std::string ffmpegError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

struct CodecContextFree
{
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree
{
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree
{
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwsFree
{
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};
struct FormatFree
{
    void operator()(AVFormatContext* f) const { avformat_free_context(f); }
};
struct IoFree
{
    void operator()(AVIOContext* io) const
    {
        // The buffer is freed through the context because FFmpeg may have replaced the one it was
        // given, and avio_context_free leaves it alone. Neither call flushes, so bytes still
        // buffered are lost unless finish has run.
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
};

// FFmpeg writes through the target, so that the temporary file, the rename
// and the removal on a signal stay the target's. An exception cannot cross
// FFmpeg's C frames: it waits here until FFmpeg has returned.
struct Sink
{
    OutputTarget& target;
    std::string failure;

    static int write(void* opaque, std::uint8_t* bytes, int size)
    {
        auto& sink = *static_cast<Sink*>(opaque);
        try
        {
            sink.target.write(bytes, static_cast<std::size_t>(size));
            return size;
        }
        catch (const std::exception& error)
        {
            sink.failure = error.what();
            return AVERROR(EIO);
        }
    }

    static std::int64_t seek(void* opaque, std::int64_t offset, int whence)
    {
        auto& sink = *static_cast<Sink*>(opaque);
        try
        {
            // AVSEEK_SIZE asks for the size and must not move the position. AVSEEK_FORCE is
            // stripped below because lseek does not know it.
            if (whence & AVSEEK_SIZE)
                return sink.target.size();
            return sink.target.seek(offset, whence & ~AVSEEK_FORCE);
        }
        catch (const std::exception& error)
        {
            sink.failure = error.what();
            return AVERROR(EIO);
        }
    }
};

// Owns the FFmpeg state of one movie. io_ keeps the address of sink_, so an Encoder must stay
// where it was built. The constructor writes the header; after it come pictures and sound in
// rising order, then finish once.
class Encoder
{
public:
    Encoder(OutputTarget& target, MovieContainer container, int width, int height)
        : target_(target), container_(container), sink_{target, {}}, width_(width), height_(height)
    {
        AVFormatContext* format = nullptr;
        check(avformat_alloc_output_context2(&format, nullptr, muxerOf(container), nullptr), "the container");
        format_.reset(format);
        // No creation time or library versions in the file: the same options
        // give the same bytes.
        format_->flags |= AVFMT_FLAG_BITEXACT;

        constexpr int ioBufferSize = 1 << 16;
        auto* buffer = static_cast<unsigned char*>(av_malloc(ioBufferSize));
        // Until this succeeds the buffer has no owner, hence the av_free below; afterwards io_
        // frees it. The 1 makes the context writable, and there is no read callback.
        io_.reset(avio_alloc_context(buffer, ioBufferSize, 1, &sink_, nullptr, &Sink::write, &Sink::seek));
        if (!io_)
        {
            av_free(buffer);
            fail("out of memory");
        }
        format_->pb = io_.get();

        openVideo();
        openAudio();
        // The header describes both streams, so they have to exist by now. Writing it may also
        // change the streams' time bases, which is why send rescales each packet.
        check(avformat_write_header(format_.get(), nullptr), "the header");
        packet_.reset(av_packet_alloc());
    }

    // Without a change the pixels are ignored and the picture converted last is sent again under a
    // new time, so the first call must have `changed` set.
    void writePicture(const FramePixels& pixels, bool changed, long frame)
    {
        if (changed)
        {
            // The encoder may still hold a reference to the buffer sent before; this gives
            // picture_ a buffer of its own before it is overwritten.
            check(av_frame_make_writable(picture_.get()), "a picture");
            const std::uint8_t* const source[1] = {pixels.bgra};
            const int stride[1] = {pixels.stride};
            sws_scale(scaler_.get(), source, stride, 0, height_, picture_->data, picture_->linesize);
        }
        picture_->pts = frame;
        send(video_.get(), videoStream_, picture_.get());
    }

    // The sound up to frame `until` (exclusive) of `sound`.
    void writeSoundUntil(const std::vector<float>& sound, long until)
    {
        // Encoders want full frames and accept a short one only at the very end, so a remainder
        // waits for the next call. With a frame size of 1024 and 1600 samples per picture, the
        // first call sends 1024 and leaves 576; the second, until 3200, sends two more chunks and
        // leaves 128.
        const long frameSize = audio_->frame_size > 0 ? audio_->frame_size : 1024;
        until = std::min(until, static_cast<long>(sound.size()));
        while (soundSent_ < until && (until - soundSent_ >= frameSize || until == static_cast<long>(sound.size())))
        {
            const long count = std::min(frameSize, until - soundSent_);
            check(av_frame_make_writable(samples_.get()), "the sound");
            samples_->nb_samples = static_cast<int>(count);
            const float* in = sound.data() + soundSent_;
            if (container_ == MovieContainer::Mp4)
            {
                // Planar floats, one plane per channel.
                for (int c = 0; c < 2; c++)
                    std::copy(in, in + count, reinterpret_cast<float*>(samples_->data[c]));
            }
            else
            {
                // 24 significant bits in the top of 32, as FLAC takes them.
                auto* out = reinterpret_cast<std::int32_t*>(samples_->data[0]);
                for (long i = 0; i < count; i++)
                {
                    // Clamping comes before the conversion to an integer, so loud samples flatten
                    // instead of wrapping: 1.0 becomes 8388607, then 2147483392 after the
                    // multiplication by 256, and -1.0 lands exactly on the lowest 32-bit value.
                    const double limited = std::clamp(static_cast<double>(in[i]) * flacFullScale, -flacFullScale,
                                                      flacFullScale - 1.0);
                    const auto value = static_cast<std::int32_t>(std::lrint(limited)) * 256;
                    out[2 * i] = value;
                    out[2 * i + 1] = value;
                }
            }
            samples_->pts = soundSent_;
            send(audio_.get(), audioStream_, samples_.get());
            soundSent_ += count;
        }
    }

    // A null frame tells an encoder that no more input comes, and send then collects the packets
    // it held back. The trailer must follow the last packet. avio_flush returns nothing, so a
    // write that fails in it shows only in the sink's text.
    void finish()
    {
        send(video_.get(), videoStream_, nullptr);
        send(audio_.get(), audioStream_, nullptr);
        check(av_write_trailer(format_.get()), "the end of the movie");
        avio_flush(io_.get());
        if (!sink_.failure.empty())
            throw OutputError(sink_.failure);
    }

private:
    [[noreturn]] void fail(const std::string& reason) const
    {
        // FFmpeg would report just an I/O error here; the target's own message has the real reason
        // and already names the target.
        if (!sink_.failure.empty())
            throw OutputError(sink_.failure);
        throw OutputError("cannot write " + target_.description() + ": " + reason);
    }

    void check(int code, const char* what) const
    {
        if (code < 0)
            fail(std::string("FFmpeg failed on ") + what + ": " + ffmpegError(code));
    }

    std::unique_ptr<AVCodecContext, CodecContextFree> newContext(const char* name)
    {
        const AVCodec* codec = avcodec_find_encoder_by_name(name);
        if (codec == nullptr)
            fail(std::string("this FFmpeg has no encoder '") + name + "'");
        std::unique_ptr<AVCodecContext, CodecContextFree> context(avcodec_alloc_context3(codec));
        if (!context)
            fail("out of memory");
        // Containers with this flag keep the codec's parameter sets in the file's header instead
        // of the stream. The encoder has to know before it is opened.
        if (format_->oformat->flags & AVFMT_GLOBALHEADER)
            context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        return context;
    }

    // Call it after avcodec_open2: the encoder's header data, which the copied parameters carry,
    // exists only then. format_ owns the stream returned.
    AVStream* newStream(const AVCodecContext* context)
    {
        AVStream* stream = avformat_new_stream(format_.get(), nullptr);
        if (stream == nullptr)
            fail("out of memory");
        check(avcodec_parameters_from_context(stream->codecpar, context), "a stream");
        stream->time_base = context->time_base;
        return stream;
    }

    void openVideo()
    {
        video_ = newContext(videoEncoder);
        video_->width = width_;
        video_->height = height_;
        video_->pix_fmt = AV_PIX_FMT_YUV420P;
        video_->time_base = {1, movieFramesPerSecond};
        video_->framerate = {movieFramesPerSecond, 1};
        video_->gop_size = keyFrameInterval;
        // High definition: players read the colours as BT.709.
        video_->colorspace = AVCOL_SPC_BT709;
        video_->color_primaries = AVCOL_PRI_BT709;
        video_->color_trc = AVCOL_TRC_BT709;
        video_->color_range = AVCOL_RANGE_MPEG;
        av_opt_set(video_->priv_data, "preset", videoPreset, 0);
        check(avcodec_open2(video_.get(), video_->codec, nullptr), "the H.264 encoder");
        videoStream_ = newStream(video_.get());
        videoStream_->avg_frame_rate = video_->framerate;

        picture_.reset(av_frame_alloc());
        picture_->format = AV_PIX_FMT_YUV420P;
        picture_->width = width_;
        picture_->height = height_;
        check(av_frame_get_buffer(picture_.get(), 0), "a picture");
        scaler_.reset(sws_getContext(width_, height_, AV_PIX_FMT_BGRA, width_, height_,
                                     AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr));
        if (!scaler_)
            fail("cannot convert the pictures to YUV");
        const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
        // The conversion has to match the colour tags set on video_. The 1 marks the RGB as full
        // range and the first 0 the YUV as limited range, so black becomes luma 16 and white 235.
        sws_setColorspaceDetails(scaler_.get(), bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
    }

    void openAudio()
    {
        audio_ = newContext(audioEncoderOf(container_));
        audio_->sample_rate = movieRate;
        av_channel_layout_default(&audio_->ch_layout, 2);
        audio_->time_base = {1, movieRate};
        if (container_ == MovieContainer::Mp4)
        {
            audio_->sample_fmt = AV_SAMPLE_FMT_FLTP;
            audio_->bit_rate = aacBitRate;
        }
        else
        {
            audio_->sample_fmt = AV_SAMPLE_FMT_S32;
            audio_->bits_per_raw_sample = flacBits;
        }
        check(avcodec_open2(audio_.get(), audio_->codec, nullptr), "the sound's encoder");
        audioStream_ = newStream(audio_.get());

        samples_.reset(av_frame_alloc());
        samples_->format = audio_->sample_fmt;
        samples_->sample_rate = movieRate;
        check(av_channel_layout_copy(&samples_->ch_layout, &audio_->ch_layout), "the sound");
        samples_->nb_samples = audio_->frame_size > 0 ? audio_->frame_size : 1024;
        check(av_frame_get_buffer(samples_.get(), 0), "the sound");
    }

    // Passes one frame in and takes every packet that is ready, which may be none while the
    // encoder looks ahead. Emptying it each time keeps the next avcodec_send_frame from being
    // refused with EAGAIN.
    void send(AVCodecContext* context, AVStream* stream, const AVFrame* frame)
    {
        check(avcodec_send_frame(context, frame), "encoding");
        for (;;)
        {
            const int received = avcodec_receive_packet(context, packet_.get());
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
                return;
            check(received, "encoding");
            // In a stream that counts milliseconds, picture 45 at 1/30 s becomes 1500.
            av_packet_rescale_ts(packet_.get(), context->time_base, stream->time_base);
            packet_->stream_index = stream->index;
            // The muxer takes over the packet's data and leaves packet_ blank for reuse.
            check(av_interleaved_write_frame(format_.get(), packet_.get()), "writing");
        }
    }

    OutputTarget& target_;
    MovieContainer container_;
    Sink sink_;
    int width_;
    int height_;
    std::unique_ptr<AVFormatContext, FormatFree> format_;
    std::unique_ptr<AVIOContext, IoFree> io_;
    std::unique_ptr<AVCodecContext, CodecContextFree> video_;
    std::unique_ptr<AVCodecContext, CodecContextFree> audio_;
    AVStream* videoStream_ = nullptr;
    AVStream* audioStream_ = nullptr;
    std::unique_ptr<AVFrame, FrameFree> picture_;
    std::unique_ptr<AVFrame, FrameFree> samples_;
    std::unique_ptr<AVPacket, PacketFree> packet_;
    std::unique_ptr<SwsContext, SwsFree> scaler_;
    long soundSent_ = 0;
};
} // namespace

void requireMovieEncoders(MovieContainer container)
{
    for (const char* name : {videoEncoder, audioEncoderOf(container)})
        if (avcodec_find_encoder_by_name(name) == nullptr)
            throw OutputError(std::string("this build of FFmpeg has no '") + name + "' encoder, which a ." +
                              (container == MovieContainer::Mp4 ? "mp4" : "mkv") +
                              " movie needs (Debian's libavcodec59 has it)");
}

void writeMovie(OutputTarget& target, MovieContainer container, const std::vector<float>& sound,
                const MoviePictures& pictures, const std::function<void(double)>& progress)
{
    // The encoders' statistics are no news for the user; their errors are.
    av_log_set_level(AV_LOG_ERROR);
    Encoder encoder(target, container, pictures.width, pictures.height);
    // No picture has been shown yet; keyOf must not give -1 for the first frame, or nothing would
    // be drawn for it.
    long shownKey = -1;
    for (long n = 0; n < pictures.count; n++)
    {
        const long key = pictures.keyOf(n);
        const bool changed = key != shownKey;
        encoder.writePicture(changed ? pictures.draw(key) : FramePixels{}, changed, n);
        shownKey = key;
        // Counting from the start each time keeps rounding from piling up. At 48000 samples per
        // second, frame 0 ends at 1600 and frame 29 at 48000.
        const long soundUntil = (n + 1) * static_cast<long>(movieRate) / movieFramesPerSecond;
        encoder.writeSoundUntil(sound, soundUntil);
        if (progress)
            progress(static_cast<double>(n + 1) / static_cast<double>(pictures.count));
    }
    // Sends sound that outlasts the pictures, and the last short chunk; it does nothing if all has
    // gone already.
    encoder.writeSoundUntil(sound, static_cast<long>(sound.size()));
    encoder.finish();
}
} // namespace skyhum::render
