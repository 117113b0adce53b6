#include "player/RendererWarmUp.h"

#include "app/Logging.h"

#include <QElapsedTimer>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QThread>

#include <array>

namespace {

// What the first picture needs of the driver, in small: two planes sampled, a colour matrix
// applied, drawn into a texture.
const char *const kVertexSource = "attribute vec2 position;\n"
                                  "varying vec2 coord;\n"
                                  "void main() {\n"
                                  "    coord = position * 0.5 + 0.5;\n"
                                  "    gl_Position = vec4(position, 0.0, 1.0);\n"
                                  "}\n";
const char *const kFragmentSource =
    "#ifdef GL_ES\n"
    "precision mediump float;\n"
    "#endif\n"
    "uniform sampler2D lumaPlane;\n"
    "uniform sampler2D chromaPlane;\n"
    "uniform mat3 colourMatrix;\n"
    "varying vec2 coord;\n"
    "void main() {\n"
    "    vec3 yuv = vec3(texture2D(lumaPlane, coord).r, texture2D(chromaPlane, coord).rg);\n"
    "    vec3 rgb = colourMatrix * (yuv - vec3(0.0625, 0.5, 0.5));\n"
    "    gl_FragColor = vec4(clamp(rgb, 0.0, 1.0), 1.0);\n"
    "}\n";

constexpr int kSide = 16;

GLuint compileShader(QOpenGLFunctions &gl, GLenum type, const char *source) {
    const GLuint shader = gl.glCreateShader(type);
    gl.glShaderSource(shader, 1, &source, nullptr);
    gl.glCompileShader(shader);
    return shader;
}

// Draws once with PROGRAM into a small texture: the code for the draw is generated here.
void drawWith(QOpenGLFunctions &gl, GLuint program) {
    // Two planes to sample and a target to draw into.
    std::array<GLuint, 3> textures{};
    gl.glGenTextures(static_cast<GLsizei>(textures.size()), textures.data());
    const std::array<unsigned char, kSide * kSide * 4> pixels{};
    for (const GLuint texture : textures) {
        gl.glBindTexture(GL_TEXTURE_2D, texture);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSide, kSide, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                        pixels.data());
    }
    GLuint framebuffer = 0;
    gl.glGenFramebuffers(1, &framebuffer);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures[2], 0);
    gl.glViewport(0, 0, kSide, kSide);

    gl.glUseProgram(program);
    gl.glActiveTexture(GL_TEXTURE0);
    gl.glBindTexture(GL_TEXTURE_2D, textures[0]);
    gl.glActiveTexture(GL_TEXTURE1);
    gl.glBindTexture(GL_TEXTURE_2D, textures[1]);
    gl.glUniform1i(gl.glGetUniformLocation(program, "lumaPlane"), 0);
    gl.glUniform1i(gl.glGetUniformLocation(program, "chromaPlane"), 1);
    const std::array<GLfloat, 9> identity{1, 0, 0, 0, 1, 0, 0, 0, 1};
    gl.glUniformMatrix3fv(gl.glGetUniformLocation(program, "colourMatrix"), 1, GL_FALSE,
                          identity.data());
    const std::array<GLfloat, 8> corners{-1, -1, 1, -1, -1, 1, 1, 1};
    gl.glEnableVertexAttribArray(0);
    gl.glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, corners.data());
    gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    gl.glFinish();

    gl.glDisableVertexAttribArray(0);
    gl.glActiveTexture(GL_TEXTURE0);
    gl.glUseProgram(0);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.glDeleteFramebuffers(1, &framebuffer);
    gl.glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
}

// The compiler first, then the code generator. Once the context is wanted back (the engine
// has a frame waiting) the steps left are left out.
void warmUp(QOpenGLFunctions &gl, const std::atomic<bool> &wantedBack) {
    const GLuint program = gl.glCreateProgram();
    const GLuint vertex = compileShader(gl, GL_VERTEX_SHADER, kVertexSource);
    const GLuint fragment = wantedBack ? 0 : compileShader(gl, GL_FRAGMENT_SHADER, kFragmentSource);
    if (fragment != 0 && !wantedBack) {
        gl.glAttachShader(program, vertex);
        gl.glAttachShader(program, fragment);
        gl.glBindAttribLocation(program, 0, "position");
        gl.glLinkProgram(program);
        if (!wantedBack) {
            drawWith(gl, program);
        }
    }
    gl.glDeleteShader(vertex);
    gl.glDeleteShader(fragment); // 0 is ignored
    gl.glDeleteProgram(program);
}

} // namespace

RendererWarmUp::RendererWarmUp(QOpenGLContext &context, QOffscreenSurface &surface, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_surface(surface) {}

RendererWarmUp::~RendererWarmUp() {
    if (m_thread) {
        m_wantedBack = true;
        m_thread->wait();
    }
}

void RendererWarmUp::wantBack() {
    m_wantedBack = true;
}

void RendererWarmUp::start() {
    if (m_thread) {
        return;
    }
    QThread *const home = QThread::currentThread();
    m_thread.reset(QThread::create([this, home] {
        QElapsedTimer timer;
        timer.start();
        if (m_context.makeCurrent(&m_surface)) {
            warmUp(*m_context.functions(), m_wantedBack);
            m_context.doneCurrent();
        }
        // Only from the thread it is on can the context be sent back.
        m_context.moveToThread(home);
        qCDebug(lcEngine) << "renderer warmed up in" << timer.elapsed() << "ms";
    }));
    m_thread->setObjectName(QStringLiteral("RendererWarmUp"));
    connect(m_thread.get(), &QThread::finished, this, [this] {
        m_holding = false;
        Q_EMIT contextReturned();
    });
    m_holding = true;
    m_context.moveToThread(m_thread.get());
    m_thread->start();
}
