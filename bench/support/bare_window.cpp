// The reference of the launch benchmark (bench/first_frame.cpp): the least a program does to show a frame
// in the game's window, with the same libraries the game opens it with. SDL2 opens a window of the game's
// size with the game's flags and OpenGL attributes, one frame is cleared and shown, then it quits. It says
// "first frame drawn" on stderr once the frame is shown, as the game's log does. The game plays music from
// its first screen, so the least a program with sound does is part of it: once the frame shows (as the
// game does) it opens the game's audio device, lets it mix silence until its first buffer and says
// "audio open" with its driver.
#include <SDL.h>
#include <SDL_opengl.h>

#include <atomic>
#include <cstdio>
#include <cstring>

namespace {
std::atomic<bool> mixed{false};

void silence(void*, Uint8* stream, int len) {
    std::memset(stream, 0, static_cast<size_t>(len));
    mixed = true;
}

// The game's device: 44.1 kHz float stereo in buffers of 1024 frames. False without one.
bool openAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &silence;
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (device == 0)
        return false;
    SDL_PauseAudioDevice(device, 0);
    for (Uint32 until = SDL_GetTicks() + 2000; !mixed && SDL_GetTicks() < until;)
        SDL_Delay(1);
    if (mixed)
        std::fprintf(stderr, "audio open (%s, %d Hz)\n", SDL_GetCurrentAudioDriver(), have.freq);
    SDL_CloseAudioDevice(device);
    return mixed;
}
} // namespace

int main(int, char**) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "no display: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* window =
        SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                         SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "no OpenGL 3.3 window: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_GL_MakeCurrent(window, context);
    glClearColor(0.47f, 0.75f, 0.94f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
    glFinish();
    std::fprintf(stderr, "first frame drawn\n");
    if (!openAudio())
        std::fprintf(stderr, "no audio: %s\n", SDL_GetError());
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
