/*
 * Reads media files back through FFmpeg so that tests can check what was really written. Sound and
 * pictures share one decoding loop, which opens the file, picks the best stream of the kind wanted
 * and hands each decoded frame to a callback that converts and stores it. Probing opens the file
 * the same way but reads only the stream parameters. Failures are recorded as test failures rather
 * than thrown, so callers may get back an empty or partial result and should check its size before
 * indexing.
 */
#include "movie_reader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace render_test
{
namespace
{
struct Input
{
    AVFormatContext* format = nullptr;
    explicit Input(const std::filesystem::path& file)
    {
        // A failed open leaves `format` null, which users of Input test before going on; the
        // failure recorded here doesn't stop the test by itself.
        if (avformat_open_input(&format, file.c_str(), nullptr, nullptr) < 0 ||
            avformat_find_stream_info(format, nullptr) < 0)
            ADD_FAILURE() << "FFmpeg cannot open " << file;
    }
    ~Input() { avformat_close_input(&format); }
};

// Decodes every frame of the streams of `type`, handing each to `take`.
void decode(const std::filesystem::path& file, AVMediaType type, const std::function<void(const AVFrame&)>& take)
{
    const Input input(file);
    if (input.format == nullptr)
        return;
    const int index = av_find_best_stream(input.format, type, -1, -1, nullptr, 0);
    // The fatal assertions here return from decode alone, so its caller still runs on and returns
    // whatever was gathered, possibly nothing.
    ASSERT_GE(index, 0) << file << " has no such stream";
    const AVCodecParameters* parameters = input.format->streams[index]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    ASSERT_NE(codec, nullptr);
    std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)> context(
        avcodec_alloc_context3(codec), [](AVCodecContext* c) { avcodec_free_context(&c); });
    ASSERT_GE(avcodec_parameters_to_context(context.get(), parameters), 0);
    ASSERT_GE(avcodec_open2(context.get(), codec, nullptr), 0);
    std::unique_ptr<AVPacket, void (*)(AVPacket*)> packet(av_packet_alloc(), [](AVPacket* p) { av_packet_free(&p); });
    std::unique_ptr<AVFrame, void (*)(AVFrame*)> frame(av_frame_alloc(), [](AVFrame* f) { av_frame_free(&f); });

    // One packet may yield no frame or several, so frames are taken until the decoder has no more
    // to give. The same AVFrame is reused each time: `take` must copy what it wants to keep.
    const auto drain = [&] {
        while (avcodec_receive_frame(context.get(), frame.get()) == 0)
            take(*frame);
    };
    while (av_read_frame(input.format, packet.get()) >= 0)
    {
        if (packet->stream_index == index)
        {
            EXPECT_GE(avcodec_send_packet(context.get(), packet.get()), 0);
            drain();
        }
        // Packets of other streams need releasing too, so this stands outside the test of the
        // index.
        av_packet_unref(packet.get());
    }
    // A null packet tells the decoder that the input has ended; without it, frames still held back
    // for reordering or delay would be lost from the end.
    avcodec_send_packet(context.get(), nullptr);
    drain();
}
} // namespace

MovieInfo probeMovie(const std::filesystem::path& file)
{
    MovieInfo info;
    const Input input(file);
    if (input.format == nullptr)
        return info;
    // The duration counts in units of 1/AV_TIME_BASE second, so 2500000 gives 2.5.
    info.seconds = static_cast<double>(input.format->duration) / AV_TIME_BASE;
    for (unsigned i = 0; i < input.format->nb_streams; i++)
    {
        const AVStream* stream = input.format->streams[i];
        const AVCodecParameters* p = stream->codecpar;
        StreamInfo s;
        s.codec = avcodec_get_name(p->codec_id);
        s.width = p->width;
        s.height = p->height;
        if (p->codec_type == AVMEDIA_TYPE_VIDEO)
        {
            s.framesPerSecond = av_q2d(stream->r_frame_rate);
            const char* name = av_get_pix_fmt_name(static_cast<AVPixelFormat>(p->format));
            s.pixelFormat = name != nullptr ? name : "";
        }
        else
        {
            s.sampleRate = p->sample_rate;
            s.channels = p->ch_layout.nb_channels;
            const char* name = av_get_sample_fmt_name(static_cast<AVSampleFormat>(p->format));
            s.sampleFormat = name != nullptr ? name : "";
            s.bitsPerSample = p->bits_per_raw_sample;
        }
        info.streams.push_back(s);
    }
    return info;
}

std::vector<std::vector<float>> decodeSound(const std::filesystem::path& file)
{
    std::vector<std::vector<float>> channels;
    decode(file, AVMEDIA_TYPE_AUDIO, [&](const AVFrame& frame) {
        const int count = frame.ch_layout.nb_channels;
        // Resizing to the same count keeps the samples of earlier frames, so each channel grows
        // across the whole stream.
        channels.resize(static_cast<size_t>(count));
        for (int c = 0; c < count; c++)
            for (int i = 0; i < frame.nb_samples; i++)
            {
                float value = 0.0f;
                switch (frame.format)
                {
                // Interleaved integers: all channels lie in data[0], so in stereo the right sample
                // of i = 3 is at 3 * 2 + 1 = 7. Dividing by 2^31 maps 1073741824 to 0.5.
                case AV_SAMPLE_FMT_S32:
                    value = static_cast<float>(reinterpret_cast<const std::int32_t*>(frame.data[0])[i * count + c] /
                                               2147483648.0);
                    break;
                // Planar floats: each channel has its own plane, and values are taken unscaled,
                // even beyond 1.
                case AV_SAMPLE_FMT_FLTP:
                    value = reinterpret_cast<const float*>(frame.data[c])[i];
                    break;
                default:
                    ADD_FAILURE() << "unexpected sample format " << frame.format;
                    // Leaves only the callback: the rest of this frame is dropped and decoding
                    // goes on with the next.
                    return;
                }
                channels[static_cast<size_t>(c)].push_back(value);
            }
    });
    return channels;
}

std::vector<GreyPicture> decodePictures(const std::filesystem::path& file)
{
    std::vector<GreyPicture> pictures;
    decode(file, AVMEDIA_TYPE_VIDEO, [&](const AVFrame& frame) {
        GreyPicture picture;
        picture.width = frame.width;
        picture.height = frame.height;
        picture.level.resize(static_cast<size_t>(frame.width) * frame.height);
        // Source and target sizes are equal, so only the pixel format changes and no neighbouring
        // pixels are blended.
        SwsContext* scaler = sws_getContext(frame.width, frame.height, static_cast<AVPixelFormat>(frame.format),
                                            frame.width, frame.height, AV_PIX_FMT_GRAY8, SWS_POINT, nullptr, nullptr,
                                            nullptr);
        ASSERT_NE(scaler, nullptr);
        const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
        // Grey levels over the full range from either side: the movie's
        // limited-range luma and the picture's full-range RGB compare.
        const bool limited = frame.format == AV_PIX_FMT_YUV420P;
        // The 0 or 1 after each table is its range, limited or full: limited luma 16 becomes 0 and
        // 235 becomes 255. The last three values leave brightness, contrast and saturation
        // neutral, 1 << 16 being 1.0 in fixed point.
        sws_setColorspaceDetails(scaler, bt709, limited ? 0 : 1, bt709, 1, 0, 1 << 16, 1 << 16);
        uint8_t* out[1] = {picture.level.data()};
        // Output rows are packed without padding, matching the width * height buffer; the source
        // keeps its own linesize, which may be wider.
        const int stride[1] = {frame.width};
        sws_scale(scaler, frame.data, frame.linesize, 0, frame.height, out, stride);
        sws_freeContext(scaler);
        pictures.push_back(std::move(picture));
    });
    return pictures;
}

// Compares rows from `top` up to but not including `bottom`. `b` must cover the same rows and the
// width of `a`, and the range must not be empty, as the sum is divided by its pixel count: one
// difference of 8 among 2 x 2 pixels gives 2.0.
double meanDifference(const GreyPicture& a, const GreyPicture& b, int top, int bottom)
{
    double sum = 0.0;
    for (int y = top; y < bottom; y++)
        for (int x = 0; x < a.width; x++)
            sum += std::abs(a.at(x, y) - b.at(x, y));
    return sum / (static_cast<double>(bottom - top) * a.width);
}
} // namespace render_test
