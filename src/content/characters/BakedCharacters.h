#pragma once
// The generated characters as the build bakes them: plain arrays that the character assets are made
// from at start-up, so that a start costs no meshing.

#include <cstdint>

namespace qm::baked {

struct Finger {
    const char* name;
    bool left;
    int finger;
    int segment;
    float position[3];
    float rotation[4];  // x, y, z, w
    float maxCurl;      // degrees
};

struct Twist {
    const char* name;
    int bone;
    float t;
};

struct Face {
    const char* name;
    float position[3];
    float axis[3];
    float open, close, wide, pain, raise, stretch, purse;
};

struct Mesh {
    int vertexCount;
    const float* positions;  // 3 per vertex
    const float* normals;    // 3 per vertex
    const float* uvs;        // 2 per vertex
    const uint8_t* bones;    // 4 per vertex
    const float* weights;    // 4 per vertex
    int subMeshCount;
    const uint32_t* subMeshStarts;  // subMeshCount + 1 offsets into indices
    const uint32_t* indices;
};

struct Character {
    Mesh body;
    Mesh head;
    int boneCount;
    const float* bindPoses;  // 16 per skin bone, column-major, mesh space to bone space
    const Finger* fingers;
    int fingerCount;
    const Twist* twists;
    int twistCount;
    const Face* faces;
    int faceCount;
    float skinTone[4];
};

// 0 the man, 1 the woman.
const Character& BakedCharacter(int figure);

}  // namespace qm::baked
