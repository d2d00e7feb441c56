/*
 * Owns a model's table of part records and drives loading into it. A load clears the old model,
 * opens the file, allocates the whole table and passes it to a temporary EngXfileParse, which
 * fills the parts through GetPartForLoading and sets their count. Afterwards the material and
 * texture setters edit single parts, and the versions for the whole model loop over num_parts. A
 * null table means that no model exists, so methods test it before they index. Destroy releases
 * the triangle lists and textures first and the table last.
 */
#include "EngXfile.h"

#include <cstring>

#include "EngDebug.h"
#include "EngDeviceGL.h"
#include "EngFile.h"
#include "EngMemory.h"

EngXfile::EngXfile() {
  self_gl = this;
  normal_arrays_on = 0;
  tex_coord_arrays_on = 0;
  parts = nullptr;
  num_parts = 0;
}

EngXfile::~EngXfile() { Destroy(); }

// Resets the two array flags and leaves a loaded model in place; Destroy is the call that removes
// it.
void EngXfile::Init() {
  normal_arrays_on = 0;
  tex_coord_arrays_on = 0;
}

// The limit is the size of the table, not num_parts, because the parser prepares all records
// before it has counted the meshes.
EngXfilePart* EngXfile::GetPartForLoading(int part) {
  if (!parts || part < 0 || part >= ENG_XFILE_MAX_PARTS) return nullptr;
  return &parts[part];
}

const EngXfilePart* EngXfile::GetPart(int part) const {
  if (!parts || part < 0 || part >= num_parts) return nullptr;
  return &parts[part];
}

// Takes the caller's function name so that the log shows which setter was given the bad part
// number.
char EngXfile::CheckPartNum(int part, const char* func) const {
  if (!parts) {
    DebugErrorAlt(func, "Parts are not created.");
    return 0;
  }
  if (part < 0 || part >= num_parts) {
    DebugErrorAlt(func, "XFile only has %d materials (num = %d)", num_parts, part);
    return 0;
  }
  return 1;
}

// Frees the triangle data but keeps the part's material and texture. The pointers are cleared
// because the parser refuses to fill a part whose arrays are still set, and because a second call
// must find nothing to free.
void EngXfile::FreePartMaterialLists(int part) {
  if (!parts) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No parts.");
    return;
  }
  if (part < 0 || part >= ENG_XFILE_MAX_PARTS) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad part num %d (%d).", part, num_parts);
    return;
  }
  EngXfilePart& p = parts[part];
  if (p.positions) EngFree(p.positions, 1, "EngXfilePart");
  if (p.normals) EngFree(p.normals, 1, "EngXfilePart");
  if (p.tex_coords) EngFree(p.tex_coords, 1, "EngXfilePart");
  p.positions = p.normals = p.tex_coords = nullptr;
  p.num_vertices = 0;
}

void EngXfile::FreeAllMaterialLists() {
  if (!parts) return;
  for (int i = 0; i < ENG_XFILE_MAX_PARTS; ++i) FreePartMaterialLists(i);
}

void EngXfile::Destroy() {
  if (parts) {
    // The arrays hold no device resources, so they are freed with or without a device.
    FreeAllMaterialLists();
    // The textures go before the table, since the records hold the pointers that own them.
    for (int i = 0; i < ENG_XFILE_MAX_PARTS; ++i) DeletePartTexture(i);
    EngFree(parts, 1, "EngXfile parts");
    parts = nullptr;
  }
  num_parts = 0;
  normal_arrays_on = 0;
  tex_coord_arrays_on = 0;
}

char EngXfile::LoadFromFile(const ENG_CHAR* folder, const ENG_CHAR* name, float scale_x, float scale_y, float scale_z,
                            const XfileConvert* convert, char alpha, int alpha_type, XFILE_MATERIAL_OVERWRITE_FUNC hook,
                            void* user1, void* user2) {
  if (!name) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No file name");
    return 0;
  }
  // Folder and name together may have 511 characters. With the slash and the terminator that makes
  // 513, which fits the path buffer; 300 and 211 pass, 300 and 212 are refused.
  if ((folder ? strlen(folder) : 0) + strlen(name) >= 512) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid file name <%s><%s>", EngReturnSafeString(folder), name);
    return 0;
  }
  EngUtilsGL_ErrorCheck(__PRETTY_FUNCTION__, "Existing Error Before Function Call", 1);
  char path[1024];
  if (folder) {
    snprintf(path, sizeof(path), "%s/%s", folder, name);
  } else {
    EngSafeStrcpy(path, name, sizeof(path));
  }
  // A bad name above leaves the current model alone. From here on it is gone, even when the new
  // file does not open.
  Destroy();
  EngFile file;
  if (!file.OpenForReading(path, 1, 0)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not open file <%s>", path);
    return 0;
  }
  parts = static_cast<EngXfilePart*>(EngMalloc(sizeof(EngXfilePart) * ENG_XFILE_MAX_PARTS, "EngXfile parts", 1));
  if (!parts) {
    file.Close();
    return 0;
  }
  EngXfileParse* reader = new EngXfileParse();
  const char ok = reader->LoadFile(this, file.GetStream(), folder, scale_x, scale_y, scale_z, convert, alpha,
                                   alpha_type, hook, user1, user2);
  file.Close();
  // Deleting the reader frees its large work buffers; the model keeps the expanded lists that were
  // written into its parts.
  delete reader;
  if (!ok) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Failed to parse the xfile");
    // The table is kept here, so IsOk may still answer 1 for the parts that were read. The caller
    // has to go by this return value.
    return 0;
  }
  return 1;
}

// Lends the texture without giving up ownership. On a 0 result *texture is left untouched, and a
// null texture pointer turns the call into a plain test.
char EngXfile::GetPartMaterialTexture(int part, EngTexture** texture) {
  if (!parts) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Parts not created.");
    return 0;
  }
  if (part < 0 || part >= num_parts) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad part num %d (num = %d)", part, num_parts);
    return 0;
  }
  if (!parts[part].texture) return 0;
  if (texture) *texture = parts[part].texture;
  return 1;
}

char EngXfile::SetMaterialTextureFromFile(int part, const ENG_CHAR* file, char alpha, char, char replace_only) {
  if (alpha) DebugErrorAlt(__PRETTY_FUNCTION__, "Alpha not supported yet");
  // Comes before CheckPartNum so that a missing table, part or texture counts as success and is
  // not logged.
  if (replace_only && (!parts || part < 0 || part >= num_parts || !parts[part].texture)) return 1;
  if (!CheckPartNum(part, __PRETTY_FUNCTION__)) return 0;
  if (!file || !file[0]) {
    DeletePartTexture(part);
    return 1;
  }
  if (!LoadPartTexture(part, file, 0, 0)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not load texture <%s> for mat_num %d of model", file, part);
    return 0;
  }
  return 1;
}

void EngXfile::SetAllMaterialsTexturesFromFile(const ENG_CHAR* file, char alpha, char unused, char replace_only) {
  for (int i = 0; i < num_parts; ++i) SetMaterialTextureFromFile(i, file, alpha, unused, replace_only);
}

// Changes the diffuse red, green and blue; the alpha in diffuse[3] and the ambient colour stay as
// they were.
void EngXfile::SetMaterialColour(int part, float r, float g, float b) {
  if (!CheckPartNum(part, __PRETTY_FUNCTION__)) return;
  parts[part].diffuse[0] = r;
  parts[part].diffuse[1] = g;
  parts[part].diffuse[2] = b;
}

void EngXfile::SetColour(float r, float g, float b) {
  for (int i = 0; i < num_parts; ++i) SetMaterialColour(i, r, g, b);
}

void EngXfile::SetMaterialColourWithAlpha(int part, float r, float g, float b, float a) {
  if (!CheckPartNum(part, __PRETTY_FUNCTION__)) return;
  parts[part].diffuse[0] = r;
  parts[part].diffuse[1] = g;
  parts[part].diffuse[2] = b;
  parts[part].diffuse[3] = a;
}

void EngXfile::SetColourWithAlpha(float r, float g, float b, float a) {
  for (int i = 0; i < num_parts; ++i) SetMaterialColourWithAlpha(i, r, g, b, a);
}

void EngXfile::SetMaterialTransparency(int part, float a) {
  if (!CheckPartNum(part, __PRETTY_FUNCTION__)) return;
  parts[part].diffuse[3] = a;
}

void EngXfile::SetTransparency(float a) {
  for (int i = 0; i < num_parts; ++i) SetMaterialTransparency(i, a);
}

void EngXfile::SetMaterialSpecularColour(int part, float r, float g, float b, float shininess) {
  if (!CheckPartNum(part, __PRETTY_FUNCTION__)) return;
  DebugErrorAlt(__PRETTY_FUNCTION__, "Advanced Materials not on");
  EngXfilePart& p = parts[part];
  p.specular[0] = r;
  p.specular[1] = g;
  p.specular[2] = b;
  p.specular[3] = 1.0f;
  p.shininess = shininess;
}

void EngXfile::SetSpecularColour(float r, float g, float b, float shininess) {
  for (int i = 0; i < num_parts; ++i) SetMaterialSpecularColour(i, r, g, b, shininess);
}

// Ambient and diffuse get the same colour including alpha, while specular and emission get a fixed
// alpha of 1.
void EngXfile::SetMaterialColours(int part, float r, float g, float b, float a, float sr, float sg, float sb,
                                  float shininess, float er, float eg, float eb, int blend_mode, int blend_type) {
  if (!CheckPartNum(part, __PRETTY_FUNCTION__)) return;
  DebugErrorAlt(__PRETTY_FUNCTION__, "Advanced Materials not turned on");
  EngXfilePart& p = parts[part];
  const float colour[4] = {r, g, b, a};
  memcpy(p.ambient, colour, sizeof(colour));
  memcpy(p.diffuse, colour, sizeof(colour));
  p.specular[0] = sr;
  p.specular[1] = sg;
  p.specular[2] = sb;
  p.specular[3] = 1.0f;
  p.shininess = shininess;
  p.emission[0] = er;
  p.emission[1] = eg;
  p.emission[2] = eb;
  p.emission[3] = 1.0f;
  p.blend_type = blend_type;
  // Mode 2 blends whatever the alpha is. Mode 1 blends for an alpha other than 0 and 1, so 0.5
  // turns blending on and 1.0 turns it off. Other modes turn it off.
  p.blend_on = (blend_mode == 2 || (blend_mode == 1 && a != 0.0f && a != 1.0f)) ? 1 : 0;
}

void EngXfile::SetColours(float r, float g, float b, float a, float sr, float sg, float sb, float shininess, float er,
                          float eg, float eb, int blend_mode, int blend_type) {
  for (int i = 0; i < num_parts; ++i) {
    SetMaterialColours(i, r, g, b, a, sr, sg, sb, shininess, er, eg, eb, blend_mode, blend_type);
  }
}

char EngXfile::RenderPartNoColour(int) {
  DebugStandardError(__PRETTY_FUNCTION__, NIMP);
  return 0;
}

char EngXfile::RenderPartNoColourNoTexture(int) {
  DebugStandardError(__PRETTY_FUNCTION__, NIMP);
  return 0;
}

void EngXfile::RenderNoColourNoTexture() {
  if (!parts || num_parts <= 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No parts.");
    return;
  }
  for (int i = 0; i < num_parts; ++i) RenderPartNoColourNoTexture(i);
}
