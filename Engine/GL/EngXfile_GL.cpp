// The OpenGL half of EngXfile: part textures and drawing with client arrays.
#include <GL/glew.h>

#include <cstring>

#include "EngDebug.h"
#include "EngDevice.h"
#include "EngImageLoad.h"
#include "EngTexture.h"
#include "EngXfile.h"

// While this is 0, textured parts ignore their own diffuse colour. The switch is shared by every
// EngXfile.
static char xf_use_colours_on_textured_parts = 0;
static char xf_use_advanced_materials = 0;
char eng_xfile_dat_files_type = 0;

void EngXfileUseColourWhenRenderingPartsThatHaveTextures(char on) { xf_use_colours_on_textured_parts = on; }

void EngXfileUseAdvancedMaterials(char) {
  // The material module never reports advanced materials as available.
  DebugErrorAlt(__PRETTY_FUNCTION__, "Call EngMaterialsUseAdvancedMaterials(1) first");
  xf_use_advanced_materials = 0;
}

// A kind outside 1 to 4 leaves the earlier setting in place. The setting is read when
// LoadPartTexture runs, so textures already loaded are not affected.
void EngXfileDatFilesHaveType(int kind) {
  if (kind < 1 || kind > 4) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid type");
    return;
  }
  eng_xfile_dat_files_type = static_cast<char>(kind);
}

// The part's texture object is reused, and its old image is dropped before the new one is read. A
// failed load therefore leaves the part with no texture, not with the previous one.
char EngXfile::LoadPartTexture(int part, const ENG_CHAR* path, char alpha, int alpha_type) {
  EngXfilePart* p = GetPartForLoading(part);
  if (!p || !path) return 0;
  if (!p->texture) p->texture = new EngTexture("EngXfile");
  p->texture->Destroy();
  const EngTextureFileExt ext = EngTexture_GetFileExt(path, static_cast<EngTextureFileExt>(eng_xfile_dat_files_type));
  if (!p->texture->LoadFromFileUsingExt(path, alpha, static_cast<EngUInt8>(alpha_type), ext, 0)) {
    DeletePartTexture(part);
    return 0;
  }
  p->texture->NotEditingDataAnymore();
  return 1;
}

void EngXfile::SetTexture(int part) {
  if (!CheckPartNum(part, __PRETTY_FUNCTION__)) return;
  if (!parts[part].texture) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No texture.");
    return;
  }
  parts[part].texture->BindTexture_GL();
}

// Nulling the pointer matters: RenderPart binds a texture whenever it is not null, and
// LoadPartTexture makes a new object only when it is null.
void EngXfile::DeletePartTexture(int part) {
  EngXfilePart* p = GetPartForLoading(part);
  if (!p || !p->texture) return;
  p->texture->Destroy();
  delete p->texture;
  p->texture = nullptr;
}

void EngXfile::ClearTexture() { glBindTexture(GL_TEXTURE_2D, 0); }

void EngXfile::RestoreDefaultColour() { glColor4f(1.0f, 1.0f, 1.0f, 1.0f); }

void EngXfile::CleanupTexAndColour(char texture_bound, char colour_set) {
  if (texture_bound) ClearTexture();
  if (colour_set) RestoreDefaultColour();
}

// Must be matched by RestoreAfterRendering with the two flags unchanged in between, or an array
// enabled here would stay enabled.
void EngXfile::PrepareToRender() {
  glEnableClientState(GL_VERTEX_ARRAY);
  if (normal_arrays_on) glEnableClientState(GL_NORMAL_ARRAY);
  if (tex_coord_arrays_on) glEnableClientState(GL_TEXTURE_COORD_ARRAY);
}

void EngXfile::RestoreAfterRendering() {
  glDisableClientState(GL_VERTEX_ARRAY);
  if (normal_arrays_on) glDisableClientState(GL_NORMAL_ARRAY);
  if (tex_coord_arrays_on) glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

void EngXfile::Render() {
  if (!parts || num_parts <= 0 || !eng_main_device) return;
  PrepareToRender();
  char texture_bound = 0, colour_set = 0;
  for (int i = 0; i < num_parts; ++i) {
    // The two flags go in by value and are written back, carrying the GL state from one part to
    // the next. With both clean up options 0, the reset happens once, after the loop.
    RenderPart(i, texture_bound, colour_set, 0, 0, &texture_bound, &colour_set);
  }
  CleanupTexAndColour(texture_bound, colour_set);
  RestoreAfterRendering();
}

char EngXfile::RenderPart(int part, char texture_bound, char colour_set, char unbind_after, char restore_after,
                          char* texture_bound_out, char* colour_set_out) {
  if (!eng_main_device) return 0;
  // An invalid part draws nothing but still does the clean up asked for and reports the flags, so
  // no state is left over when the last part of a run is bad.
  if (!CheckPartNum(part, __PRETTY_FUNCTION__)) {
    if (texture_bound && unbind_after) {
      ClearTexture();
      texture_bound = 0;
    }
    if (colour_set && restore_after) {
      RestoreDefaultColour();
      colour_set = 0;
    }
    if (texture_bound_out) *texture_bound_out = texture_bound;
    if (colour_set_out) *colour_set_out = colour_set;
    return 0;
  }
  const EngXfilePart& p = parts[part];
  if (!xf_use_colours_on_textured_parts && p.texture) {
    // The caller's colour applies to textured parts.
    if (colour_set) {
      RestoreDefaultColour();
      colour_set = 0;
    }
  } else {
    glColor4f(p.diffuse[0], p.diffuse[1], p.diffuse[2], p.diffuse[3]);
    colour_set = 1;
  }
  if (p.texture) {
    p.texture->BindTexture_GL();
    texture_bound = 1;
  } else if (texture_bound) {
    // An untextured part that follows a textured one would otherwise be drawn with the old texture
    // still bound.
    ClearTexture();
    texture_bound = 0;
  }
  if (p.positions) glVertexPointer(3, GL_FLOAT, 0, p.positions);
  if (normal_arrays_on && p.normals) glNormalPointer(GL_FLOAT, 0, p.normals);
  if (tex_coord_arrays_on && p.tex_coords) glTexCoordPointer(2, GL_FLOAT, 0, p.tex_coords);
  if (p.positions && p.num_vertices > 0) glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(p.num_vertices));
  if (unbind_after && texture_bound) {
    ClearTexture();
    texture_bound = 0;
  }
  if (restore_after && colour_set) {
    RestoreDefaultColour();
    colour_set = 0;
  }
  if (texture_bound_out) *texture_bound_out = texture_bound;
  if (colour_set_out) *colour_set_out = colour_set;
  return 1;
}
