#include "engine/passes/CNearestRead.h"

#include "engine/CGLFeatures.h"

namespace {

// One nearest-filtering sampler for every unit, made on first use. Global: every pass's scoped reads bind the same
// GL object of the process's one context, and a guard made in the middle of a draw has no owner to ask.
GLuint nearestSampler()
{
    static GLuint sampler = 0;
    if (sampler == 0) {
        glGenSamplers(1, &sampler);
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    return sampler;
}

}  // namespace

CNearestRead::CNearestRead(GLenum unit, GLuint texture) : unit(unit), texture(texture)
{
    glActiveTexture(unit);
    glBindTexture(GL_TEXTURE_2D, texture);
    if (CGLFeatures::samplers()) {
        glBindSampler(unit - GL_TEXTURE0, nearestSampler());
    } else {
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    glActiveTexture(GL_TEXTURE0);
}

CNearestRead::~CNearestRead()
{
    if (CGLFeatures::samplers()) {
        glBindSampler(unit - GL_TEXTURE0, 0);
        return;
    }
    glActiveTexture(unit);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
    glActiveTexture(GL_TEXTURE0);
}
