// BumpProgram.cpp -- the table lit by the main light and the effects' lights in one pass. The
// passes it stands for: the main light's surface, one additive pass for every effect's light,
// and the table's picture with the shadow multiplied over their sum. The program works the same
// sums and keeps the passes' own rounding: every light's share is rounded to a colour level as a
// pass writes it, the sum stops at full light as the additive blend does, and the picture is
// rounded before it is multiplied in, so that the one pass draws the passes' picture.
#include "render/BumpProgram.h"

#include "render/GLExt.h"

#include <cstdio>
#include <string>

namespace {

unsigned int program = 0;
bool tried = false;

// The texture coordinates that carry the lights' directions: the first six lights in the xyz of
// their own unit, the last two spread over the w of three units each.
const int kDirectionUnits[6] = {1, 3, 4, 5, 6, 7};

std::string Source()
{
    std::string s =
        "!!ARBfp1.0\n"
        "PARAM k = {2, -1, 255, 0.5};\n"
        "PARAM one = {0.0039215686274509803, 1, 0, 1};\n"
        "PARAM mainColour = program.local[0];\n"
        "TEMP n, d, l, s, p, sh;\n"
        // The normal map's normal, and the main light's direction from the primary colour.
        "TEX n, fragment.texcoord[0], texture[0], 2D;\n"
        "MAD n, n, k.x, k.y;\n"
        "MAD d, fragment.color, k.x, k.y;\n"
        "DP3_SAT d, n, d;\n"
        "MUL d, d, mainColour;\n"
        "MAD d, d, k.z, k.w;\n"
        "FLR s, d;\n";
    char line[160];
    for (int i = 0; i < kBumpProgramLights; i++) {
        if (i < 6) {
            std::snprintf(line, sizeof line, "DP3_SAT d, n, fragment.texcoord[%d];\n", kDirectionUnits[i]);
            s += line;
        } else {
            const int* u = kDirectionUnits + 3 * (i - 6);
            std::snprintf(line, sizeof line,
                          "MOV l.x, fragment.texcoord[%d].w;\nMOV l.y, fragment.texcoord[%d].w;\n"
                          "MOV l.z, fragment.texcoord[%d].w;\nDP3_SAT d, n, l;\n",
                          u[0], u[1], u[2]);
            s += line;
        }
        std::snprintf(line, sizeof line, "MUL d, d, program.local[%d];\nMAD d, d, k.z, k.w;\nFLR d, d;\nADD s, s, d;\n",
                      1 + i);
        s += line;
    }
    s +=
        // Full light at most, in levels, then back to 0..1.
        "MIN s, s, k.z;\n"
        "MUL s, s, one.x;\n"
        // The picture, and the shadow where the field has one (texcoord[0].z), rounded.
        "TEX p, fragment.texcoord[2], texture[2], 2D;\n"
        "TEX sh, fragment.texcoord[2].zwzw, texture[3], 2D;\n"
        "LRP sh, fragment.texcoord[0].z, sh, one.y;\n"
        "MUL p, p, sh;\n"
        "MAD p, p, k.z, k.w;\n"
        "FLR p, p;\n"
        "MUL p, p, one.x;\n"
        "MUL result.color.xyz, s, p;\n"
        "MOV result.color.w, one.w;\n"
        "END\n";
    return s;
}

}  // namespace

void ResetBumpProgram()
{
    // The old context took its program with it.
    program = 0;
    tried = false;
}

bool BumpProgramReady()
{
    if (tried) return program != 0;
    tried = true;
    if (!qglGenProgramsARB || !qglBindProgramARB || !qglProgramStringARB || !qglProgramLocalParameter4fvARB ||
        !qglDeleteProgramsARB || !qglMultiTexCoord4fARB)
        return false;
    while (glGetError() != GL_NO_ERROR) {
    }
    const std::string source = Source();
    qglGenProgramsARB(1, &program);
    qglBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, program);
    qglProgramStringARB(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB, (GLsizei)source.size(), source.c_str());
    GLint errorAt = -1;
    glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &errorAt);
    if (glGetError() != GL_NO_ERROR || errorAt != -1) {
        // A renderer that refuses it keeps the passes.
        const char* why = (const char*)glGetString(GL_PROGRAM_ERROR_STRING_ARB);
        std::fprintf(stderr, "Quillmoor: the table's lighting program was refused (%s); drawing it in passes\n",
                     why && *why ? why : "no reason given");
        qglBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, 0);
        qglDeleteProgramsARB(1, &program);
        program = 0;
        return false;
    }
    qglBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, 0);
    return true;
}

void BeginBumpProgram(const float mainColour[3], const float (*colours)[3], int n)
{
    qglBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, program);
    const float m[4] = {mainColour[0], mainColour[1], mainColour[2], 1};
    qglProgramLocalParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, 0, m);
    for (int i = 0; i < kBumpProgramLights; i++) {
        float c[4] = {0, 0, 0, 1};
        for (int j = 0; j < 3 && i < n; j++) c[j] = colours[i][j];
        qglProgramLocalParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, 1 + i, c);
    }
    glEnable(GL_FRAGMENT_PROGRAM_ARB);
}

void EndBumpProgram()
{
    glDisable(GL_FRAGMENT_PROGRAM_ARB);
    qglBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, 0);
}

void SendBumpProgramCorner(float nx, float ny, bool shadow, const float picture[2], const float shadowAt[2],
                           const float (*directions)[3])
{
    qglMultiTexCoord4fARB(GL_TEXTURE0_ARB, nx, ny, shadow ? 1.0f : 0.0f, 1);
    qglMultiTexCoord4fARB(GL_TEXTURE2_ARB, picture[0], picture[1], shadowAt[0], shadowAt[1]);
    for (int i = 0; i < 6; i++) {
        const float* d = directions[i];
        const float w = i < 3 ? directions[6][i] : directions[7][i - 3];
        qglMultiTexCoord4fARB(GL_TEXTURE0_ARB + kDirectionUnits[i], d[0], d[1], d[2], w);
    }
}
