#pragma once

// What the current GL context offers, asked once per feature after the context exists: the one place that
// reads the GL's version and extension strings.
class CGLFeatures
{
public:
    // Vertex and index buffer objects: OpenGL 1.5.
    static bool vertexBuffers();
    // Indexed draws whose indices count from a base vertex: OpenGL 3.2, or GL_ARB_draw_elements_base_vertex.
    static bool baseVertex();
    // GLSL programs (vertex and fragment shaders): OpenGL 2.0.
    static bool programs();
    // Sampler objects: OpenGL 3.3, or GL_ARB_sampler_objects.
    static bool samplers();
    // Occlusion queries whose result a draw can wait on in the GL's own queue without the program reading
    // it: OpenGL 3.0, or GL_NV_conditional_render (queries themselves are OpenGL 1.5).
    static bool conditionalRender();
    // Frame buffer objects drawing into textures: OpenGL 3.0, or GL_ARB_framebuffer_object.
    static bool frameBuffers();
    // GLSL 1.30 (OpenGL 3.0): roundEven among others.
    static bool glsl130();
    // A frame buffer that stores its rows top first, as a window does: GL_MESA_framebuffer_flip_y.
    static bool framebufferFlipY();

    // The renderer's name when it is a software one (llvmpipe, softpipe, swrast), else nullptr.
    static const char *softwareRenderer();
    // The widest frame the GL can draw into and texture from, px (its texture, viewport and renderbuffer limits).
    static int maxFrameSide();

    // True when the context's version is at least major.minor or it names extension.
    static bool has(int major, int minor, const char *extension);
};
