// EngXfile: a 3D model read from a text ".x" file (EngXfileParse.cpp), one
// part per mesh with a material, an optional texture and a triangle list in
// plain float arrays, drawn through the OpenGL half (Engine/GL/EngXfile_GL.cpp).
// Main thread only.
#pragma once

#include <cstdio>

#include "EngTypes.h"

class EngTexture;
class EngXfile;

// Conversions applied to every mesh as it is read (a null pointer: all off).
struct XfileConvert {
  char negate_normal_x, negate_normal_y, negate_normal_z;
  char negate_pos_x, negate_pos_y, negate_pos_z;
  char rotation_order_zyx;  // off: about X, then Y, then Z; on: Z, then Y, then X
  float rotate_x, rotate_y, rotate_z;  // radians, 0 = none
  char swap_pos_yz, swap_normal_yz;
  char flip_u, flip_v;
  char reverse_winding;  // triangles stored as corners 1, 3, 2
};

// Asked for every textured part's texture path: null keeps the default path,
// an empty text removes the part's texture, any other text is loaded instead.
typedef const ENG_CHAR* (*XFILE_MATERIAL_OVERWRITE_FUNC)(EngXfile* model, int part, const ENG_CHAR* folder,
                                                         const ENG_CHAR* texture_file, void* user1, void* user2);

enum {
  ENG_XFILE_MAX_PARTS = 150,
};

// Process-wide drawing settings.
void EngXfileUseAdvancedMaterials(char on);  // never available: logs and stays off
void EngXfileUseColourWhenRenderingPartsThatHaveTextures(char on);
// The image kind of texture files named ".dat": 1 bmp, 2 tga, 3 jpg, 4 png.
void EngXfileDatFilesHaveType(int kind);
extern char eng_xfile_dat_files_type;

struct EngXfilePart {
  float ambient[4];
  float diffuse[4];
  float specular[4];
  float shininess;
  float emission[4];
  char blend_on;
  EngInt32 blend_type;
  EngInt32 texture_slot;  // into the file's texture table, -1 for none
  EngTexture* texture;    // owned
  float* positions;       // 9 floats a triangle
  float* normals;         // 9 floats a triangle
  float* tex_coords;      // 6 floats a triangle
  EngUInt32 num_vertices; // 3 x triangles
};

class EngXfile {
 public:
  EngXfile();
  ~EngXfile();
  EngXfile(const EngXfile&) = delete;
  EngXfile& operator=(const EngXfile&) = delete;

  void Init();
  // Loads a model from folder/name (or name alone), replacing the current one.
  // The parts read before a failure stay until the next load or Destroy.
  char LoadFromFile(const ENG_CHAR* folder, const ENG_CHAR* name, float scale_x, float scale_y, float scale_z,
                    const XfileConvert* convert, char alpha, int alpha_type, XFILE_MATERIAL_OVERWRITE_FUNC hook,
                    void* user1, void* user2);
  char IsOk() const { return parts && num_parts > 0; }
  int GetNumMaterials() const { return num_parts; }
  // The part record (test and drawing access), null for a bad part number.
  const EngXfilePart* GetPart(int part) const;
  EngXfilePart* GetPartForLoading(int part);  // any of the 150 records while parts exist
  void SetNumPartsForLoading(int n) { num_parts = n; }
  void Destroy();
  void FreePartMaterialLists(int part);
  void FreeAllMaterialLists();

  // Texture of one part: loads path into the part's texture (created when
  // needed). 0 with the texture deleted when the file does not load.
  char LoadPartTexture(int part, const ENG_CHAR* path, char alpha, int alpha_type);
  void DeletePartTexture(int part);
  char GetPartMaterialTexture(int part, EngTexture** texture);
  // Replaces a part's texture (an empty name removes it); with replace_only,
  // a part without a loaded texture or beyond the parts is left alone.
  char SetMaterialTextureFromFile(int part, const ENG_CHAR* file, char alpha, char unused, char replace_only);
  void SetAllMaterialsTexturesFromFile(const ENG_CHAR* file, char alpha, char unused, char replace_only);
  void SetMaterialColour(int part, float r, float g, float b);
  void SetColour(float r, float g, float b);
  void SetMaterialColourWithAlpha(int part, float r, float g, float b, float a);
  void SetColourWithAlpha(float r, float g, float b, float a);
  void SetMaterialTransparency(int part, float a);
  void SetTransparency(float a);
  // Advanced materials are never on: these log so and store the values.
  void SetMaterialSpecularColour(int part, float r, float g, float b, float shininess);
  void SetSpecularColour(float r, float g, float b, float shininess);
  void SetMaterialColours(int part, float r, float g, float b, float a, float sr, float sg, float sb, float shininess,
                          float er, float eg, float eb, int blend_mode, int blend_type);
  void SetColours(float r, float g, float b, float a, float sr, float sg, float sb, float shininess, float er,
                  float eg, float eb, int blend_mode, int blend_type);
  // Not provided: "Not implemented.".
  char RenderPartNoColour(int part);
  char RenderPartNoColourNoTexture(int part);
  void RenderNoColourNoTexture();

  // Drawing (OpenGL half).
  void PrepareToRender();
  void RestoreAfterRendering();
  void Render();
  char RenderPart(int part, char texture_bound, char colour_set, char unbind_after, char restore_after,
                  char* texture_bound_out, char* colour_set_out);
  void CleanupTexAndColour(char texture_bound, char colour_set);
  void ClearTexture();
  void SetTexture(int part);
  void RestoreDefaultColour();

 private:
  char CheckPartNum(int part, const char* func) const;

  // OpenGL half.
  EngXfile* self_gl;
  char normal_arrays_on;
  char tex_coord_arrays_on;

  EngXfilePart* parts;
  EngInt32 num_parts;
};

// The reader of the text ".x" subset: Mesh with vertices and faces,
// MeshNormals, MeshMaterialList with inline or referenced materials,
// MeshTextureCoords, top-level Material blocks with a TextureFilename, and
// FrameTransformMatrix. Lives for one load.
class EngXfileParse {
 public:
  EngXfileParse();
  ~EngXfileParse();
  EngXfileParse(const EngXfileParse&) = delete;
  EngXfileParse& operator=(const EngXfileParse&) = delete;

  char LoadFile(EngXfile* model, FILE* file, const ENG_CHAR* folder, float scale_x, float scale_y, float scale_z,
                const XfileConvert* convert, char alpha, int alpha_type, XFILE_MATERIAL_OVERWRITE_FUNC hook,
                void* user1, void* user2);

  void AllowReset(char allow) { allow_reset = allow; }

  // The last mesh read ("Not setup ok" before the buffers exist).
  int GetLastLoadedModelPartNumVertices();
  char GetLastLoadedModelPartVertex(EngUInt32 n, float* x, float* y, float* z);
  int GetLastLoadedModelPartNumNormals();
  char GetLastLoadedModelPartNormal(EngUInt32 n, float* x, float* y, float* z);
  int GetLastLoadedModelPartNumFaces();
  char GetLastLoadedModelPartFace(EngUInt32 n, EngUInt32* a, EngUInt32* b, EngUInt32* c);
  char GetLastLoadedModelPartFaceNormals(EngUInt32 n, EngUInt32* a, EngUInt32* b, EngUInt32* c);
  char GetLastLoadedModelPartVertexTexCoord(EngUInt32 n, float* u, float* v);
  const ENG_CHAR* GetLastLoadedModelPartMaterialFilename();

  enum {
    MAX_VERTICES = 10000,
    MAX_FACES = 4000,
    MAX_NORMALS = 10000,
    MAX_MESH_MATERIALS = 20,
    MAX_TEXTURES = 20,
    MAX_LEVELS = 10,
    NAME_SIZE = 256,
    LINE_SIZE = 1024,
  };

  struct Face {
    EngInt32 points;
    EngUInt32 index[4];
  };
  struct MeshMaterial {
    EngInt32 index;
    char name[NAME_SIZE];
    float face_colour[4];
    float power;
    float specular[3];
    float emissive[3];
  };
  struct TextureSlot {
    char material_name[NAME_SIZE];
    char texture_file[NAME_SIZE];
  };
  struct FrameLevel {
    char present;
    float m[16];  // column-major, as the file lists it
  };

 private:
  char AllocMemory();
  void FreeMemory();
  void Reset();
  void FormatLine(char* line);
  // 0 stop, 1 go on, 2 a mesh is complete.
  int ParseLine(char* line);
  char FillList();
  char DoFillList();
  void FreeCurrentMaterialLists();
  char ReadTextureName(const char* line, int* slot);
  void SetPartMaterial();
  char LoadTextures(const ENG_CHAR* folder, char alpha, int alpha_type, XFILE_MATERIAL_OVERWRITE_FUNC hook,
                    void* user1, void* user2);

  int state;
  int depth;
  // Counters of the mesh being read.
  int num_vertices, vertices_read;
  int num_faces, faces_read;
  int num_normals, normals_read;
  int num_normal_faces, normal_faces_read;
  int num_mesh_materials, mesh_material_faces, mesh_material_faces_read, cur_material;
  int material_colour_line;
  EngInt32 mesh_material_index;
  char material_list_read;
  char normals_read_flag;
  char tex_coords_read;
  int num_tex_coords, tex_coords_count_read;
  char allow_reset;
  char in_file_material;
  char file_material_next_is_texture;

  float* positions;  // MAX_VERTICES x 3
  float* normals;    // MAX_NORMALS x 3
  float* tex_coords; // MAX_VERTICES x 2
  Face* faces;
  Face* normal_faces;
  MeshMaterial* mesh_materials;
  TextureSlot* textures;
  int num_textures;
  FrameLevel levels[MAX_LEVELS];

  XfileConvert convert;
  float scale[3];
  char scale_needed;
  EngXfile* model;
  int cur_part;
  char buffers_ok;
};
