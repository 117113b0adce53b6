#include "player/RendererWarmUp.h"

#include "app/Logging.h"

#include <QElapsedTimer>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QThread>

namespace {

// What the first picture needs of the shader compiler, in small: two planes sampled and a
// colour matrix applied.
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

GLuint compileShader(QOpenGLFunctions &gl, GLenum type, const char *source) {
    const GLuint shader = gl.glCreateShader(type);
    gl.glShaderSource(shader, 1, &source, nullptr);
    gl.glCompileShader(shader);
    return shader;
}

// Compiles and links a program, and throws it away. No draw: done ahead, a draw in the shape of
// the engine's video pass (even in its very text) left the first frame's own draw as long, and
// the first frame no sooner on the whole. Once the context is wanted back (the engine has a
// frame waiting) the steps left are left out.
void warmUp(QOpenGLFunctions &gl, const std::atomic<bool> &wantedBack) {
    const GLuint vertex = compileShader(gl, GL_VERTEX_SHADER, kVertexSource);
    const GLuint fragment = wantedBack ? 0 : compileShader(gl, GL_FRAGMENT_SHADER, kFragmentSource);
    const GLuint program = gl.glCreateProgram();
    if (fragment != 0 && !wantedBack) {
        gl.glAttachShader(program, vertex);
        gl.glAttachShader(program, fragment);
        gl.glLinkProgram(program);
    }
    gl.glDeleteProgram(program);
    gl.glDeleteShader(vertex);
    gl.glDeleteShader(fragment); // 0 is ignored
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
