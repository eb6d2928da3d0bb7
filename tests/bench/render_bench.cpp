// How long the hot paths take: turning the screen into terminal output, composing the
// window's pixels, and sorting a full schedule image. Run build/tests/zk_bench.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "console.h"
#include "machine.h"
#include "raster.h"
#include "store.h"
#include "term_render.h"

namespace {

void draw_busy_screen() {
    pc98::machine_reset();
    palette_load();
    draw_main_frame();
    for (int line = 1; line <= 25; ++line)
        txt_print(3, line, line % 8, sj("漢字かなｶﾅ text 1994/03/05 ━┃┏┓"), kNoEffect);
}

void BM_TerminalFullFrame(benchmark::State& state) {
    draw_busy_screen();
    for (auto _ : state) {
        pc98::TermRenderer renderer(pc98::ColourMode::Truecolor);
        renderer.resize(80, 25);
        std::string out;
        renderer.render(pc98::machine(), out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_TerminalFullFrame);

void BM_TerminalOneCellChanged(benchmark::State& state) {
    draw_busy_screen();
    pc98::TermRenderer renderer(pc98::ColourMode::Truecolor);
    renderer.resize(80, 25);
    std::string out;
    renderer.render(pc98::machine(), out);
    bool flip = false;
    for (auto _ : state) {
        txt_put(40, 12, (flip = !flip) ? "*" : " ");
        out.clear();
        renderer.render(pc98::machine(), out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_TerminalOneCellChanged);

void BM_ComposeWindowPixels(benchmark::State& state) {
    draw_busy_screen();
    std::vector<uint8_t> rgb;
    for (auto _ : state) {
        pc98::compose_screen(pc98::machine(), rgb);
        benchmark::DoNotOptimize(rgb.data());
    }
}
BENCHMARK(BM_ComposeWindowPixels);

// 799 schedule lines in reverse order, sorted again each round.
void BM_SortFullScheduleImage(benchmark::State& state) {
    store_reset();
    FileImage& image = file_image(kImageSchedule);
    static uint8_t buffer[64000];
    image.buffer = buffer;
    image.capacity = sizeof buffer;
    image.has_data = true;
    for (auto _ : state) {
        state.PauseTiming();
        image.used = 0;
        image.lines = 0;
        for (int i = 0; i < 799; ++i) {
            char text[80];
            std::snprintf(text, sizeof text, "1994/%02d/%02d entry %d", 12 - i % 12, 28 - i % 28,
                          i);
            make_line(text, buffer + image.used);
            image.used += kLineSize;
            ++image.lines;
        }
        state.ResumeTiming();
        sort_image(kImageSchedule);
    }
    image.buffer = nullptr;
    store_reset();
}
BENCHMARK(BM_SortFullScheduleImage);

}  // namespace

BENCHMARK_MAIN();
