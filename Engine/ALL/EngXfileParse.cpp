// The reader of text ".x" model files: a line state machine over a fixed
// subset of the format, fixed-size buffers, and the expansion of each mesh
// into the triangles of one model part.
#include <cctype>
#include <cstring>

#include "EngDebug.h"
#include "EngMath.h"
#include "EngMemory.h"
#include "EngXfile.h"

namespace {

// Each value names what the next line is expected to hold. A mesh runs from kVertexCount to
// kAfterFaces, then through its normals and materials in either order, and last through its
// texture coordinates if it has a texture. Reset returns to kTop for the next mesh.
enum ParseState {
  kTop,
  kFileMaterial,
  kFileMaterialTexture,
  kFrameMatrix,
  kFrameMatrixEnd,
  kVertexCount,
  kVertices,
  kFaceCount,
  kFaces,
  kAfterFaces,
  kNormalCount,
  kNormals,
  kNormalFaceCount,
  kNormalFaces,
  kAfterNormals,
  kMaterialCount,
  kMaterialFaceCount,
  kMaterialFaces,
  kMaterials,
  kMaterialColours,
  kAfterMaterials,
  kTexCoordCount,
  kTexCoords,
};

// Looks at the first character alone, so a number written as ".5" or "+1" does not count. The cast
// is needed because isdigit is undefined for negative char values.
bool IsNumberLine(const char* line) { return isdigit(static_cast<unsigned char>(line[0])) || line[0] == '-'; }

bool Contains(const char* line, const char* what) { return strstr(line, what) != nullptr; }

bool StartsWith(const char* line, const char* what) { return strncmp(line, what, strlen(what)) == 0; }

}  // namespace

EngXfileParse::EngXfileParse() {
  positions = normals = tex_coords = nullptr;
  faces = normal_faces = nullptr;
  mesh_materials = nullptr;
  textures = nullptr;
  num_textures = 0;
  buffers_ok = 0;
  // Has to be set before the Reset below, which otherwise would leave mesh_material_index and
  // tex_coords_read without a value. The null mesh_materials pointer is needed there for the same
  // call.
  allow_reset = 1;
  model = nullptr;
  cur_part = 0;
  memset(&convert, 0, sizeof(convert));
  scale[0] = scale[1] = scale[2] = 1.0f;
  scale_needed = 0;
  depth = 0;
  for (FrameLevel& l : levels) {
    l.present = 0;
    memset(l.m, 0, sizeof(l.m));
  }
  Reset();
}

EngXfileParse::~EngXfileParse() { FreeMemory(); }

// Gets all seven buffers or none: if one allocation fails, the others are released again. A second
// load with the same reader first drops the buffers of the previous one.
char EngXfileParse::AllocMemory() {
  if (buffers_ok || positions) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Memory not freed ok");
    FreeMemory();
  }
  positions = static_cast<float*>(EngMalloc(sizeof(float) * 3 * MAX_VERTICES, "EngXfileParse", 1));
  normals = static_cast<float*>(EngMalloc(sizeof(float) * 3 * MAX_NORMALS, "EngXfileParse", 1));
  tex_coords = static_cast<float*>(EngMalloc(sizeof(float) * 2 * MAX_VERTICES, "EngXfileParse", 1));
  faces = static_cast<Face*>(EngMalloc(sizeof(Face) * MAX_FACES, "EngXfileParse", 1));
  normal_faces = static_cast<Face*>(EngMalloc(sizeof(Face) * MAX_FACES, "EngXfileParse", 1));
  mesh_materials = static_cast<MeshMaterial*>(EngMalloc(sizeof(MeshMaterial) * MAX_MESH_MATERIALS, "EngXfileParse", 1));
  textures = static_cast<TextureSlot*>(EngMalloc(sizeof(TextureSlot) * MAX_TEXTURES, "EngXfileParse", 1));
  if (!positions || !normals || !tex_coords || !faces || !normal_faces || !mesh_materials || !textures) {
    DebugStandardError(__PRETTY_FUNCTION__, OMEM);
    FreeMemory();
    return 0;
  }
  // Cleared once per load and not in Reset, because meshes refer back to materials that were read
  // earlier in the file.
  num_textures = 0;
  buffers_ok = 1;
  return 1;
}

// Works on a partly allocated set too, as null pointers are skipped, and leaves everything null so
// that it can be called again.
void EngXfileParse::FreeMemory() {
  auto release = [](void* p) {
    if (p) EngFree(p, 1, "EngXfileParse");
  };
  release(positions);
  release(normals);
  release(tex_coords);
  release(faces);
  release(normal_faces);
  release(mesh_materials);
  release(textures);
  positions = normals = tex_coords = nullptr;
  faces = normal_faces = nullptr;
  mesh_materials = nullptr;
  textures = nullptr;
  buffers_ok = 0;
}

// Prepares for the next mesh. The brace depth, the frame matrices and the texture table belong to
// the whole file and are left alone.
void EngXfileParse::Reset() {
  state = kTop;
  num_vertices = vertices_read = 0;
  num_faces = faces_read = 0;
  num_normals = normals_read = 0;
  num_normal_faces = normal_faces_read = 0;
  num_mesh_materials = mesh_material_faces = mesh_material_faces_read = cur_material = 0;
  material_colour_line = 0;
  material_list_read = 0;
  normals_read_flag = 0;
  num_tex_coords = tex_coords_count_read = 0;
  in_file_material = 0;
  file_material_next_is_texture = 0;
  // With allow_reset off, the mesh materials, their index and the texture coordinate flag carry
  // over to the next mesh. LoadFile turns it on before its first reset.
  if (allow_reset) {
    if (mesh_materials) memset(mesh_materials, 0, sizeof(MeshMaterial) * MAX_MESH_MATERIALS);
    mesh_material_index = -1;
    tex_coords_read = 0;
  }
}

void EngXfileParse::FormatLine(char* line) {
  size_t start = 0;
  while (line[start] == ' ') ++start;
  // The two ranges overlap, hence memmove; the extra 1 moves the terminator along.
  if (start) memmove(line, line + start, strlen(line + start) + 1);
  for (char* p = line; *p; ++p) {
    if (*p == '\t') *p = ' ';
  }
  size_t n = strlen(line);
  for (int i = 0; i < 4 && n > 0 && (line[n - 1] == '\r' || line[n - 1] == '\n'); ++i) line[--n] = 0;
}

// Adds a texture file name to the table. A line without a quoted name also returns 1 and leaves
// *slot untouched, so a caller that needs the slot must preset it to -1. A result of 0 means the
// table is full and ends the parse.
char EngXfileParse::ReadTextureName(const char* line, int* slot) {
  // The last entry stays unused, so 19 names fit. This keeps textures[num_textures] a valid place
  // for the material name that kTop writes in advance.
  if (num_textures >= MAX_TEXTURES - 1) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Too many materials");
    return 0;
  }
  const char* quote = strchr(line, '"');
  if (!quote) return 1;
  char name[NAME_SIZE] = "";
  if (sscanf(quote, "\"%255s\";", name) < 1) return 1;
  // The %s conversion also swallows the closing quote and semicolon. The text "wood.bmp"; is read
  // as 10 characters after its opening quote, the one at index 8 is the quote, and cutting there
  // leaves wood.bmp.
  const size_t n = strlen(name);
  // A quoted name followed by a semicolon loses its closing quote and the semicolon.
  if (n >= 3 && name[n - 2] == '"') name[n - 2] = 0;
  EngSafeStrcpy(textures[num_textures].texture_file, name, NAME_SIZE);
  if (slot) *slot = num_textures;
  ++num_textures;
  return 1;
}

// Counts braces first, then lets the current state interpret the line. Lines that a state does not
// recognise are passed over with 1, which is how lone braces and unknown blocks get through.
// Texture slots are written straight into the model's current part.
int EngXfileParse::ParseLine(char* line) {
  if (!line[0]) return 1;
  // A line counts at most one brace of each kind. A reference such as "{ wood }" goes up and down
  // again and leaves the depth as it was.
  if (Contains(line, "{")) ++depth;
  if (Contains(line, "}")) --depth;
  if (depth < 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Level: %d", depth);
    // Unbalanced closing braces: the frame levels start again from the top.
    depth = 0;
  }
  const size_t len = strlen(line);
  // Also needed after the last mesh, when cur_part equals the number of meshes and the remaining
  // lines are still parsed.
  EngXfilePart* part = model->GetPartForLoading(cur_part);
  if (!part) {
    DebugStandardError(__PRETTY_FUNCTION__, IERR);
    return 0;
  }
  switch (state) {
    case kTop:
      if (len >= 6 && StartsWith(line, "Mesh ")) {
        state = kVertexCount;
      } else if (len >= 11 && StartsWith(line, "Material ")) {
        // Writes the name into the next free entry without claiming it. ReadTextureName claims the
        // entry once a file name turns up; a material without a texture leaves num_textures alone,
        // and the next one overwrites its name.
        if (num_textures < MAX_TEXTURES) {
          char name[NAME_SIZE] = "";
          sscanf(line, "Material %255s {", name);
          EngSafeStrcpy(textures[num_textures].material_name, name, NAME_SIZE);
          textures[num_textures].texture_file[0] = 0;
        }
        state = kFileMaterial;
      } else if (StartsWith(line, "FrameTransformMatrix {")) {
        state = kFrameMatrix;
      }
      return 1;

    case kFileMaterial:
      // In a top-level material the file name is expected on a line after the keyword, so this
      // state only switches over.
      if (Contains(line, "TextureFilename")) {
        state = kFileMaterialTexture;
      } else if (Contains(line, "}")) {
        state = kTop;
      }
      return 1;

    case kFileMaterialTexture:
      if (!ReadTextureName(line, nullptr)) return 0;
      state = kFileMaterial;
      // The first closing brace after the name, usually that of the TextureFilename block, ends
      // the material here. The material's own brace is then read at kTop, where it just lowers the
      // depth.
      if (Contains(line, "}")) state = kTop;
      return 1;

    case kFrameMatrix:
      if (Contains(line, ";;")) {
        // The depth already includes the matrix block's own brace. For a matrix in an outermost
        // frame, the frame is level 1 and the block level 2, so the matrix goes to levels[1]. A
        // mesh in that frame also opens at level 2, which lets FillList find it.
        if (depth < 1 || depth > MAX_LEVELS) {
          DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid level (%d) for frame transform", depth);
          return 0;
        }
        FrameLevel& l = levels[depth - 1];
        float* m = l.m;
        // All 16 numbers must be on this line. Values that are missing keep what the level held
        // before, which is the identity at the start of a load.
        sscanf(line, "%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f;;", &m[0], &m[1], &m[2], &m[3], &m[4], &m[5],
               &m[6], &m[7], &m[8], &m[9], &m[10], &m[11], &m[12], &m[13], &m[14], &m[15]);
        l.present = 1;
        state = kFrameMatrixEnd;
        if (Contains(line, "}")) state = kTop;
      }
      return 1;

    case kFrameMatrixEnd:
      if (Contains(line, "}")) state = kTop;
      return 1;

    case kVertexCount: {
      if (len < 2) return 1;
      int n = 0;
      if (sscanf(line, "%d;", &n) != 1) return 1;
      if (n >= MAX_VERTICES) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Too many m_vertices");
        return 0;
      }
      if (n < 0) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid num. vertices (%d)", n);
        return 0;
      }
      num_vertices = n;
      vertices_read = 0;
      // With a count of 0 there are no vertex lines to wait for. Such a mesh is refused later by
      // DoFillList.
      state = n > 0 ? kVertices : kFaceCount;
      return 1;
    }

    case kVertices: {
      if (len < 4 || !IsNumberLine(line)) return 1;
      // Vertices are read one to a line. vertices_read stays below num_vertices here, and that is
      // below MAX_VERTICES, so the write stays inside the buffer.
      float* p = positions + 3 * vertices_read;
      sscanf(line, "%f;%f;%f;", &p[0], &p[1], &p[2]);
      if (++vertices_read >= num_vertices) state = kFaceCount;
      return 1;
    }

    case kFaceCount:
    case kNormalFaceCount: {
      if (len < 2 || !IsNumberLine(line)) return 1;
      int n = 0;
      if (sscanf(line, "%d;", &n) != 1) return 1;
      if (state == kFaceCount) {
        if (n >= MAX_FACES || n < 0) {
          DebugErrorAlt(__PRETTY_FUNCTION__, "Too many m_faces (%d)", n);
          return 0;
        }
        num_faces = n;
        faces_read = 0;
        state = n > 0 ? kFaces : kAfterFaces;
      } else {
        // DoFillList pairs faces[i] with normal_faces[i], so both lists need the same length. The
        // test also keeps the normal faces within their buffer, as num_faces was checked before.
        if (n != num_faces) {
          DebugErrorAlt(__PRETTY_FUNCTION__, "Num normal m_faces (%d) is not equal num m_faces(%d)", n, num_faces);
          return 0;
        }
        num_normal_faces = n;
        normal_faces_read = 0;
        if (n > 0) {
          state = kNormalFaces;
        } else {
          normals_read_flag = 1;
          state = kAfterNormals;
        }
      }
      return 1;
    }

    case kFaces:
    case kNormalFaces: {
      if (len < 4 || !IsNumberLine(line)) return 1;
      const bool normal = state == kNormalFaces;
      Face& f = normal ? normal_faces[normal_faces_read] : faces[faces_read];
      int points = 0;
      sscanf(line, "%d;", &points);
      // The -1 marks indexes that the line does not supply. "3;0,1;" leaves idx[2] at -1, and the
      // range test then refuses the face.
      int idx[4] = {-1, -1, -1, -1};
      const char* kind = normal ? "Normals" : "Vertices";
      if (points == 3) {
        sscanf(line, "3;%d,%d,%d;", &idx[0], &idx[1], &idx[2]);
        for (int k = 0; k < 3; ++k) {
          // Tests against the buffer size only. Whether an index is below the number of vertices
          // or normals actually read is tested in DoFillList.
          if (idx[k] < 0 || idx[k] > MAX_VERTICES - 1) {
            DebugErrorAlt(__PRETTY_FUNCTION__, "Bad %s <%d,%d,%d>", kind, idx[0], idx[1], idx[2]);
            return 0;
          }
        }
      } else if (points == 4) {
        sscanf(line, "4;%d,%d,%d,%d;", &idx[0], &idx[1], &idx[2], &idx[3]);
        for (int k = 0; k < 4; ++k) {
          if (idx[k] < 0 || idx[k] > MAX_VERTICES - 1) {
            DebugErrorAlt(__PRETTY_FUNCTION__, "Bad %s <%d,%d,%d,%d>", kind, idx[0], idx[1], idx[2], idx[3]);
            return 0;
          }
        }
      } else {
        DebugErrorAlt(__PRETTY_FUNCTION__, normal ? "<%d> point normal m_faces not supported"
                                                  : "<%d> point m_faces not supported",
                      points);
        return 0;
      }
      f.points = points;
      // A triangle has no fourth index; its -1 is stored as 0 so that it does not become a huge
      // unsigned value.
      for (int k = 0; k < 4; ++k) f.index[k] = idx[k] < 0 ? 0u : static_cast<EngUInt32>(idx[k]);
      if (normal) {
        if (++normal_faces_read >= num_normal_faces) {
          normals_read_flag = 1;
          state = kAfterNormals;
        }
      } else if (++faces_read >= num_faces) {
        state = kAfterFaces;
      }
      return 1;
    }

    case kAfterFaces:
      // The blank after the keyword is part of the match. Whichever of the two blocks comes first,
      // the state that follows it looks for the other.
      if (Contains(line, "MeshNormals ")) {
        state = kNormalCount;
      } else if (Contains(line, "MeshMaterialList ")) {
        state = kMaterialCount;
      }
      return 1;

    case kNormalCount: {
      if (len < 2) return 1;
      int n = 0;
      if (sscanf(line, "%d;", &n) != 1) return 1;
      if (n >= MAX_NORMALS || n < 0) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Too many m_normals");
        return 0;
      }
      num_normals = n;
      normals_read = 0;
      state = n > 0 ? kNormals : kNormalFaceCount;
      return 1;
    }

    case kNormals: {
      if (len < 4 || !IsNumberLine(line)) return 1;
      float* p = normals + 3 * normals_read;
      sscanf(line, "%f;%f;%f;", &p[0], &p[1], &p[2]);
      EngMathUnifyNormal(&p[0], &p[1], &p[2]);
      if (++normals_read >= num_normals) state = kNormalFaceCount;
      return 1;
    }

    case kAfterNormals:
      if (material_list_read) {
        // Without a texture there are no coordinates to wait for, so the first non-empty line
        // after the normals completes the mesh. That line is often the closing brace of the
        // normals block, and its effect on the depth is already counted.
        if (part->texture_slot < 0) return 2;
        if (Contains(line, "MeshTextureCoords ")) state = kTexCoordCount;
      } else if (Contains(line, "MeshMaterialList ")) {
        state = kMaterialCount;
      }
      return 1;

    case kMaterialCount: {
      if (len < 2) return 1;
      int n = 0;
      if (sscanf(line, "%d;", &n) != 1) return 1;
      // At least one material is required, and 20 is still allowed because the entries run from 0
      // to 19.
      if (n < 1 || n > MAX_MESH_MATERIALS) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid num. mesh materials (%d)", n);
        return 0;
      }
      num_mesh_materials = n;
      cur_material = 0;
      state = kMaterialFaceCount;
      return 1;
    }

    case kMaterialFaceCount: {
      if (len < 2) return 1;
      unsigned n = 0;
      if (sscanf(line, "%u;", &n) != 1) return 1;
      // Clamped so that a count above the int range does not turn negative; 0x80000000 becomes
      // 0x7fffffff. A count of 0 goes straight on to the materials.
      mesh_material_faces = static_cast<int>(n > 0x7fffffffu ? 0x7fffffffu : n);
      mesh_material_faces_read = 0;
      state = mesh_material_faces > 0 ? kMaterialFaces : kMaterials;
      return 1;
    }

    case kMaterialFaces: {
      if (!IsNumberLine(line)) return 1;
      int m = 0;
      sscanf(line, "%d;", &m);
      // The file lists one material index per face, but a part has a single material. The first
      // index decides; different ones later are logged and otherwise ignored.
      if (mesh_material_faces_read == 0) {
        mesh_material_index = m;
      } else if (m != mesh_material_index) {
        DebugErrorAlt(__PRETTY_FUNCTION__,
                      "Warning more than one material defined in a mesh - not supported yet. (%d,%d)",
                      mesh_material_index, m);
      }
      if (++mesh_material_faces_read >= mesh_material_faces) {
        state = kMaterials;
        // An anonymous inline material may open on the line of the last index.
        if (Contains(line, "Material {")) {
          material_colour_line = 0;
          state = kMaterialColours;
        }
      }
      return 1;
    }

    case kMaterials: {
      // cur_material indexes mesh_materials below, so it must stay under the count that was
      // checked against the buffer size.
      if (cur_material < 0 || cur_material >= num_mesh_materials) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid cur material num (%d,%d)", cur_material, num_mesh_materials);
        return 0;
      }
      MeshMaterial& mm = mesh_materials[cur_material];
      if (Contains(line, "Material") && Contains(line, " {")) {
        mm.name[0] = 0;
        sscanf(line, "Material %255s {", mm.name);
        // For "Material {" the name conversion picks up the brace itself, which stands for a
        // material without a name.
        if (strcmp(mm.name, "{") == 0) mm.name[0] = 0;
        mm.index = cur_material;
        material_colour_line = 0;
        state = kMaterialColours;
        return 1;
      }
      char name[NAME_SIZE] = "";
      if (sscanf(line, "{ %255s }", name) < 1 || !name[0]) return 1;
      // A reference needs a blank before the closing brace; "{ Name}" names "Name}".
      EngSafeStrcpy(mm.name, name, NAME_SIZE);
      mm.index = cur_material;
      int found = -1;
      for (int t = 0; t < num_textures; ++t) {
        // The search does not stop at a match, so if two materials share a name, the later one is
        // used.
        if (strcmp(textures[t].material_name, name) == 0) found = t;
      }
      if (found < 0) {
        // The part then keeps its slot of -1 and is treated as untextured.
        DebugErrorAlt(__PRETTY_FUNCTION__, "Could not find m_material <%s> in file", name);
      } else {
        part->texture_slot = found;
      }
      // A single reference ends the list, even when the count announced more materials. The
      // remaining lines are handled by kAfterMaterials.
      material_list_read = 1;
      state = kAfterMaterials;
      return 1;
    }

    case kMaterialColours: {
      if (!IsNumberLine(line)) return 1;
      MeshMaterial& mm = mesh_materials[cur_material];
      // Number lines are told apart by their order alone: face colour, power, specular, emissive.
      // Lines that do not start with a number do not advance the count.
      switch (material_colour_line) {
        case 0:
          sscanf(line, "%f;%f;%f;%f", &mm.face_colour[0], &mm.face_colour[1], &mm.face_colour[2],
                 &mm.face_colour[3]);
          break;
        case 1: sscanf(line, "%f", &mm.power); break;
        case 2: sscanf(line, "%f;%f;%f", &mm.specular[0], &mm.specular[1], &mm.specular[2]); break;
        default: sscanf(line, "%f;%f;%f", &mm.emissive[0], &mm.emissive[1], &mm.emissive[2]); break;
      }
      if (++material_colour_line >= 4) {
        // After the last material the mesh goes on to kAfterMaterials, where a TextureFilename
        // inside that material is picked up. Texture names in earlier inline materials are passed
        // over by kMaterials.
        if (++cur_material >= num_mesh_materials) {
          material_list_read = 1;
          state = kAfterMaterials;
        } else {
          state = kMaterials;
        }
      }
      return 1;
    }

    case kAfterMaterials:
      // Normals have to come before the texture coordinates, because the last coordinate completes
      // the mesh. With no normals read, DoFillList would refuse every triangle.
      if (Contains(line, "MeshNormals ")) {
        state = kNormalCount;
      } else if (part->texture_slot >= 0) {
        // In contrast to a top-level material, an inline one needs its file name on the same line
        // as the keyword.
        if (Contains(line, "MeshTextureCoords ")) state = kTexCoordCount;
      } else if (Contains(line, "TextureFilename ") && strchr(line, '"')) {
        int slot = -1;
        if (!ReadTextureName(line, &slot)) return 0;
        // A line without a name after its quote names no texture.
        if (slot >= 0) {
          // The entry may still hold a name that kTop wrote in advance for an untextured material.
          // Emptying it keeps later references to that name from finding this texture, since a
          // reference is never empty.
          textures[slot].material_name[0] = 0;
          part->texture_slot = slot;
        }
      } else if (normals_read_flag) {
        return 2;
      }
      return 1;

    case kTexCoordCount: {
      if (len < 2) return 1;
      unsigned n = 0;
      if (sscanf(line, "%u;", &n) != 1) return 1;
      // Texture coordinates are looked up with the vertex indexes of the faces, so there must be
      // one pair for each vertex. This also bounds the writes to the buffer.
      if (n != static_cast<unsigned>(num_vertices)) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid num. text coordinates (%u not %u)", n,
                      static_cast<unsigned>(num_vertices));
        return 0;
      }
      num_tex_coords = static_cast<int>(n);
      tex_coords_count_read = 0;
      if (n == 0) {
        tex_coords_read = 1;
        return 2;
      }
      state = kTexCoords;
      return 1;
    }

    case kTexCoords: {
      if (len < 4 || !IsNumberLine(line)) return 1;
      float* p = tex_coords + 2 * tex_coords_count_read;
      sscanf(line, "%f;%f;", &p[0], &p[1]);
      if (++tex_coords_count_read >= num_tex_coords) {
        tex_coords_read = 1;
        // Completes the mesh while its blocks are still open. Their closing braces are read at
        // kTop after the reset and lower the depth there.
        return 2;
      }
      return 1;
    }
  }
  return 1;
}

// Used when an expansion fails halfway, so that the part does not keep a partly written list.
void EngXfileParse::FreeCurrentMaterialLists() { model->FreePartMaterialLists(cur_part); }

// Converts the mesh in place and then expands it. Working on the shared vertices before the
// expansion means that each is converted once, however many faces use it. The order matters: frame
// matrices, rotation, sign changes, axis swaps, texture flips and last the scale.
char EngXfileParse::FillList() {
  // Frame matrices of the enclosing levels, the deepest applied first.
  const int d = depth > MAX_LEVELS ? MAX_LEVELS : depth;
  bool any = false;
  for (int l = 1; l <= d; ++l) any |= levels[l - 1].present != 0;
  if (any) {
    EngMatrix m;
    m.SetIdentityMatrix();
    for (int l = 1; l <= d; ++l) {
      if (!levels[l - 1].present) continue;
      EngMatrix q;
      // Turns the flat list into two indexes: element 12 goes to q(0, 3), one of the three cells
      // that are cleared for the normals below.
      for (int k = 0; k < 16; ++k) q(k % 4, k / 4) = levels[l - 1].m[k];
      m.PreMultiplyByMatrix(&q);
    }
    // Normals turn with the frame but do not move with it.
    EngMatrix turn = m;
    turn(0, 3) = turn(1, 3) = turn(2, 3) = 0.0f;
    for (int i = 0; i < num_vertices; ++i) {
      Vector3d v = {positions[3 * i], positions[3 * i + 1], positions[3 * i + 2]};
      m.TransformVectorByMatrix(&v);
      positions[3 * i] = v.x;
      positions[3 * i + 1] = v.y;
      positions[3 * i + 2] = v.z;
    }
    for (int i = 0; i < num_normals; ++i) {
      Vector3d v = {normals[3 * i], normals[3 * i + 1], normals[3 * i + 2]};
      turn.TransformVectorByMatrix(&v);
      // Unified again because a frame matrix can contain a scale. The rotation further down keeps
      // lengths and does not need this.
      EngMathUnifyNormal(&v);
      normals[3 * i] = v.x;
      normals[3 * i + 1] = v.y;
      normals[3 * i + 2] = v.z;
    }
    // Uses up the innermost matrices, which a later frame without its own would otherwise inherit.
    // Two levels are cleared because a mesh can end at different depths. With the frame's matrix
    // at level 2, the depth is 3 when the last texture coordinate ends the mesh and 2 when the
    // brace of the normals does; both ranges include level 2.
    for (int l = d - 1; l <= d; ++l) {
      if (l >= 1 && l <= MAX_LEVELS) levels[l - 1].present = 0;
    }
  }

  if (convert.rotate_x != 0.0f || convert.rotate_y != 0.0f || convert.rotate_z != 0.0f) {
    EngMatrix r;
    r.SetIdentityMatrix();
    const float angles[3] = {convert.rotate_x, convert.rotate_y, convert.rotate_z};
    for (int n = 0; n < 3; ++n) {
      // Gives X, Y, Z for n = 0, 1, 2, or 2, 1, 0 and so Z, Y, X when rotation_order_zyx is set.
      const int axis = convert.rotation_order_zyx ? 2 - n : n;
      if (angles[axis] == 0.0f) continue;
      EngMatrix q;
      if (axis == 0) q.SetRotateXMatrix(angles[axis]);
      if (axis == 1) q.SetRotateYMatrix(angles[axis]);
      if (axis == 2) q.SetRotateZMatrix(angles[axis]);
      r.MultiplyByMatrix(&q);  // each later rotation applies after the earlier ones
    }
    for (int i = 0; i < num_vertices; ++i) {
      Vector3d v = {positions[3 * i], positions[3 * i + 1], positions[3 * i + 2]};
      r.TransformVectorByMatrix(&v);
      positions[3 * i] = v.x;
      positions[3 * i + 1] = v.y;
      positions[3 * i + 2] = v.z;
    }
    for (int i = 0; i < num_normals; ++i) {
      Vector3d v = {normals[3 * i], normals[3 * i + 1], normals[3 * i + 2]};
      r.TransformVectorByMatrix(&v);
      normals[3 * i] = v.x;
      normals[3 * i + 1] = v.y;
      normals[3 * i + 2] = v.z;
    }
  }

  for (int i = 0; i < num_normals; ++i) {
    float* n = normals + 3 * i;
    if (convert.negate_normal_x) n[0] = -n[0];
    if (convert.negate_normal_y) n[1] = -n[1];
    if (convert.negate_normal_z) n[2] = -n[2];
  }
  for (int i = 0; i < num_vertices; ++i) {
    float* p = positions + 3 * i;
    if (convert.negate_pos_x) p[0] = -p[0];
    if (convert.negate_pos_y) p[1] = -p[1];
    if (convert.negate_pos_z) p[2] = -p[2];
    // Swapped after the sign changes, so the negate flags refer to the axes before the swap. With
    // negate_pos_y and swap_pos_yz, the point (1, 2, 3) becomes (1, -2, 3) and then (1, 3, -2).
    if (convert.swap_pos_yz) {
      const float t = p[1];
      p[1] = p[2];
      p[2] = t;
    }
  }
  if (convert.swap_normal_yz) {
    for (int i = 0; i < num_normals; ++i) {
      float* n = normals + 3 * i;
      const float t = n[1];
      n[1] = n[2];
      n[2] = t;
    }
  }
  // Without this test the flips would work on values that this mesh did not supply.
  if (tex_coords_read) {
    for (int i = 0; i < num_vertices; ++i) {
      if (convert.flip_u) tex_coords[2 * i] = 1.0f - tex_coords[2 * i];
      if (convert.flip_v) tex_coords[2 * i + 1] = 1.0f - tex_coords[2 * i + 1];
    }
  }
  // Comes after the swap, so scale_y multiplies the new Y value. Normals are not scaled.
  if (scale_needed) {
    for (int i = 0; i < num_vertices; ++i) {
      for (int k = 0; k < 3; ++k) positions[3 * i + k] *= scale[k];
    }
  }
  return DoFillList();
}

// Expands the indexed mesh into a plain triangle list: each corner gets its own copy of position,
// normal and texture coordinates, so shared vertices are repeated. On failure the part is left
// without arrays made here, and a result of 0 stops the reading of the file.
char EngXfileParse::DoFillList() {
  if (num_vertices <= 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No vertices");
    return 0;
  }
  if (num_faces <= 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No faces");
    return 0;
  }
  EngXfilePart* part = model ? model->GetPartForLoading(cur_part) : nullptr;
  if (!part) {
    DebugStandardError(__PRETTY_FUNCTION__, IERR);
    return 0;
  }
  // Arrays that are still set would be lost if they were overwritten, so the part must have been
  // emptied before.
  if (part->positions) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Memory not free (verts)");
    return 0;
  }
  if (part->normals) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Memory not free (norms)");
    return 0;
  }
  if (part->tex_coords) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Memory not free (tcs)");
    return 0;
  }
  const size_t n = static_cast<size_t>(num_faces);
  part->positions = static_cast<float*>(EngMalloc(sizeof(float) * 9 * n, "EngXfilePart", 1));
  if (!part->positions) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No memory (verts)");
    return 0;
  }
  part->normals = static_cast<float*>(EngMalloc(sizeof(float) * 9 * n, "EngXfilePart", 1));
  if (!part->normals) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No memory (norms)");
    // Releases what was already allocated for this part and sets all its pointers back to null.
    FreeCurrentMaterialLists();
    return 0;
  }
  part->tex_coords = static_cast<float*>(EngMalloc(sizeof(float) * 6 * n, "EngXfilePart", 1));
  if (!part->tex_coords) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No memory (tcs)");
    FreeCurrentMaterialLists();
    return 0;
  }
  part->num_vertices = static_cast<EngUInt32>(3 * n);
  const EngUInt32 nv = static_cast<EngUInt32>(num_vertices);
  const EngUInt32 nn = static_cast<EngUInt32>(num_normals);
  for (int i = 0; i < num_faces; ++i) {
    const Face& f = faces[i];
    const Face& g = normal_faces[i];
    if (f.points == 3) {
      // Reversing the winding keeps the first corner and exchanges the other two, so a face with
      // the vertices 7, 8, 9 is stored as 7, 9, 8.
      const int order[3] = {0, convert.reverse_winding ? 2 : 1, convert.reverse_winding ? 1 : 2};
      const EngUInt32 a = f.index[order[0]], b = f.index[order[1]], c = f.index[order[2]];
      // The parser checked against the buffer size alone; this test keeps leftovers of an earlier,
      // larger mesh from being used as vertices.
      if (a >= nv || b >= nv || c >= nv) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Bad Vertices (%u %u %u)", a, b, c);
        FreeCurrentMaterialLists();
        return 0;
      }
      // Uses the same corner order as the vertices, so that each normal stays with its corner when
      // the winding is reversed.
      const EngUInt32 na = g.index[order[0]], nb = g.index[order[1]], nc = g.index[order[2]];
      if (na >= nn || nb >= nn || nc >= nn) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Bad Normals (%u %u %u)", na, nb, nc);
        FreeCurrentMaterialLists();
        return 0;
      }
      const EngUInt32 corner[3] = {a, b, c};
      const EngUInt32 ncorner[3] = {na, nb, nc};
      if (!tex_coords_read) DebugErrorAlt(__PRETTY_FUNCTION__, "Not verified ok for non-tex parts");
      for (int k = 0; k < 3; ++k) {
        // Face i starts at float 9 * i, or 6 * i for texture coordinates. Corner 1 of face 2 is
        // therefore written at 18 + 3 = 21 and 12 + 2 = 14. Texture coordinates follow the vertex
        // index, while normals have an index of their own.
        memcpy(part->positions + 9 * i + 3 * k, positions + 3 * corner[k], sizeof(float) * 3);
        memcpy(part->normals + 9 * i + 3 * k, normals + 3 * ncorner[k], sizeof(float) * 3);
        if (tex_coords_read) memcpy(part->tex_coords + 6 * i + 2 * k, tex_coords + 2 * corner[k], sizeof(float) * 2);
      }
    } else if (f.points == 4) {
      const EngUInt32* v = f.index;
      if (v[0] >= nv || v[1] >= nv || v[2] >= nv || v[3] >= nv) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Bad Vertices (%u %u %u %u)", v[0], v[1], v[2], v[3]);
        FreeCurrentMaterialLists();
        return 0;
      }
      const EngUInt32* w = g.index;
      if (w[0] >= nn || w[1] >= nn || w[2] >= nn || w[3] >= nn) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Bad Normals (%u %u %u %u)", w[0], w[1], w[2], w[3]);
        FreeCurrentMaterialLists();
        return 0;
      }
      // Four-point faces are not converted: their triangle slot stays zero.
      DebugErrorAlt(__PRETTY_FUNCTION__, "Not updated");
    } else {
      DebugErrorAlt(__PRETTY_FUNCTION__, "%d point faces not supported", f.points);
      FreeCurrentMaterialLists();
      return 0;
    }
  }
  return 1;
}

// Has to run before Reset, which clears the mesh materials and their index.
void EngXfileParse::SetPartMaterial() {
  EngXfilePart* part = model->GetPartForLoading(cur_part);
  if (!part) return;
  // A textured part gets plain white, and the colours its material lists in the file are not used.
  if (part->texture_slot >= 0) {
    const float white[4] = {1, 1, 1, 1};
    memcpy(part->ambient, white, sizeof(white));
    memcpy(part->diffuse, white, sizeof(white));
    const float spec[4] = {0, 0, 0, 1};
    memcpy(part->specular, spec, sizeof(spec));
    part->shininess = 127.0f;
    memset(part->emission, 0, sizeof(part->emission));
    return;
  }
  int m = mesh_material_index;
  // The index is -1 when the mesh listed none. Entry 0 exists in the buffer even if no material
  // was read, so it serves as the fallback; the reset has filled it with zeros in that case.
  if (m < 0 || m >= num_mesh_materials) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "m_mesh_materials_index = %d (%d)", m, num_mesh_materials);
    m = 0;
  }
  const MeshMaterial& mm = mesh_materials[m];
  memcpy(part->ambient, mm.face_colour, sizeof(mm.face_colour));
  memcpy(part->diffuse, mm.face_colour, sizeof(mm.face_colour));
  part->specular[0] = mm.specular[0];
  part->specular[1] = mm.specular[1];
  part->specular[2] = mm.specular[2];
  part->specular[3] = 1.0f;
  part->shininess = mm.power;
  part->emission[0] = mm.emissive[0];
  part->emission[1] = mm.emissive[1];
  part->emission[2] = mm.emissive[2];
  part->emission[3] = 1.0f;
}

// Reads the file twice: once to count the meshes, then line by line through ParseLine, finishing a
// part whenever a mesh is complete. The model's part table must already exist. Early returns leave
// the work buffers to the destructor.
char EngXfileParse::LoadFile(EngXfile* m, FILE* file, const ENG_CHAR* folder, float scale_x, float scale_y,
                             float scale_z, const XfileConvert* conv, char alpha, int alpha_type,
                             XFILE_MATERIAL_OVERWRITE_FUNC hook, void* user1, void* user2) {
  if (!AllocMemory()) return 0;
  if (!m || !file) {
    DebugStandardError(__PRETTY_FUNCTION__, IERR);
    return 0;
  }
  if (conv) {
    convert = *conv;
  } else {
    memset(&convert, 0, sizeof(convert));
  }
  model = m;
  if (!model->GetPartForLoading(0)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No parts.");
    return 0;
  }
  for (int p = 0; p < ENG_XFILE_MAX_PARTS; ++p) {
    model->DeletePartTexture(p);
    // Slot 0 is a valid texture, so "no texture" has to be set explicitly. ParseLine relies on it
    // to decide whether to wait for texture coordinates.
    model->GetPartForLoading(p)->texture_slot = -1;
  }

  // Pre-pass: every line naming a mesh makes one part.
  char line[LINE_SIZE];
  int meshes = 0;
  while (fgets(line, sizeof(line), file)) {
    FormatLine(line);
    // The blank keeps "MeshNormals {" and the other mesh blocks from being counted.
    if (Contains(line, "Mesh ")) ++meshes;
  }
  if (meshes == 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not find any meshes in model");
    return 0;
  }
  // One record must remain beyond the last mesh, because ParseLine still needs a part for the
  // lines that follow it. That allows 149 meshes in the table of 150.
  if (meshes >= ENG_XFILE_MAX_PARTS) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Too many parts in model");
    return 0;
  }
  // This count is not lowered if the reading stops early, so it can include parts that received no
  // triangles.
  model->SetNumPartsForLoading(meshes);
  rewind(file);

  scale[0] = scale_x;
  scale[1] = scale_y;
  scale[2] = scale_z;
  scale_needed = (scale_x != 1.0f || scale_y != 1.0f || scale_z != 1.0f) ? 1 : 0;
  allow_reset = 1;
  Reset();
  for (FrameLevel& l : levels) {
    l.present = 0;
    memset(l.m, 0, sizeof(l.m));
    // Sets the diagonal, making every level an identity matrix.
    l.m[0] = l.m[5] = l.m[10] = l.m[15] = 1.0f;
  }
  depth = 0;
  cur_part = 0;

  // A line longer than 1023 characters arrives in pieces, and each piece is parsed as a line of
  // its own.
  while (fgets(line, sizeof(line), file)) {
    FormatLine(line);
    const int r = ParseLine(line);
    // A refused line ends the reading but not the load: the parts finished so far still get their
    // textures, and the result is that of LoadTextures.
    if (r == 0) break;
    if (r == 2) {
      const char filled = FillList();
      if (!filled) break;
      SetPartMaterial();
      ++cur_part;
      if (cur_part > meshes) {
        DebugStandardError(__PRETTY_FUNCTION__, IERR);
        return 0;
      }
      // Comes last, as the two steps above still use the mesh's counts, buffers and material
      // index.
      Reset();
    }
  }
  // Textures are loaded once all lines are read, so the hook is called with the geometry already
  // in the model.
  return LoadTextures(folder, alpha, alpha_type, hook, user1, user2);
}

// Finds the path for each textured part: the hook's answer if there is one, else folder and file
// name, else the file name alone. The first texture that does not load ends the loop with 0, and
// textures loaded before it stay in their parts.
char EngXfileParse::LoadTextures(const ENG_CHAR* folder, char alpha, int alpha_type, XFILE_MATERIAL_OVERWRITE_FUNC hook,
                                 void* user1, void* user2) {
  for (int p = 0; p < model->GetNumMaterials(); ++p) {
    EngXfilePart* part = model->GetPartForLoading(p);
    if (part->texture_slot < 0 || part->texture_slot >= num_textures) continue;
    const char* file_name = textures[part->texture_slot].texture_file;
    char path[LINE_SIZE];
    const ENG_CHAR* given = hook ? hook(model, p, folder, file_name, user1, user2) : nullptr;
    if (given) {
      if (strlen(given) >= NAME_SIZE) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Material name to long <%s>", given);
        return 0;
      }
      // An empty answer removes the texture. The slot is set to -1 as well, so the part is
      // recorded as having none.
      if (!given[0]) {
        model->DeletePartTexture(p);
        part->texture_slot = -1;
        continue;
      }
      // The hook's text is taken as a complete path; the folder is not put in front of it.
      EngSafeStrcpy(path, given, sizeof(path));
    } else if (folder && folder[0]) {
      // snprintf returns the length it needed, not what it wrote. A folder of 1000 and a name of
      // 30 characters need 1031, which is more than the buffer holds, so the cut path is refused.
      if (snprintf(path, sizeof(path), "%s/%s", folder, file_name) >= static_cast<int>(sizeof(path))) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Path too long <%s>", file_name);
        return 0;
      }
    } else {
      EngSafeStrcpy(path, file_name, sizeof(path));
    }
    if (!model->LoadPartTexture(p, path, alpha, alpha_type)) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Could not load texture <%s> for part %d of model", path, p);
      return 0;
    }
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Inspection of the last mesh read

#define XFILE_NEEDS_BUFFERS(result)                        \
  if (!buffers_ok) {                                       \
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not setup ok");    \
    return result;                                         \
  }

// The comparison is unsigned, so a negative number passed by a caller becomes very large and is
// refused by the same test. With a count of 0 every index is refused.
#define XFILE_CHECK_INDEX(n, count, result)                                                   \
  if ((n) >= static_cast<EngUInt32>(count)) {                                                 \
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid num %u (%u)", (n), static_cast<EngUInt32>(count)); \
    return result;                                                                            \
  }

int EngXfileParse::GetLastLoadedModelPartNumVertices() {
  XFILE_NEEDS_BUFFERS(0)
  return num_vertices;
}

// FillList converts in place, so once it has run this gives the converted position and not the one
// in the file. Null outputs are skipped.
char EngXfileParse::GetLastLoadedModelPartVertex(EngUInt32 n, float* x, float* y, float* z) {
  XFILE_NEEDS_BUFFERS(0)
  XFILE_CHECK_INDEX(n, num_vertices, 0)
  if (x) *x = positions[3 * n];
  if (y) *y = positions[3 * n + 1];
  if (z) *z = positions[3 * n + 2];
  return 1;
}

int EngXfileParse::GetLastLoadedModelPartNumNormals() {
  XFILE_NEEDS_BUFFERS(0)
  return num_normals;
}

char EngXfileParse::GetLastLoadedModelPartNormal(EngUInt32 n, float* x, float* y, float* z) {
  XFILE_NEEDS_BUFFERS(0)
  XFILE_CHECK_INDEX(n, num_normals, 0)
  if (x) *x = normals[3 * n];
  if (y) *y = normals[3 * n + 1];
  if (z) *z = normals[3 * n + 2];
  return 1;
}

int EngXfileParse::GetLastLoadedModelPartNumFaces() {
  XFILE_NEEDS_BUFFERS(0)
  return num_faces;
}

// Gives the corners in the file's order; reverse_winding is applied later, while the triangles are
// copied into the part. Faces with four points are refused.
char EngXfileParse::GetLastLoadedModelPartFace(EngUInt32 n, EngUInt32* a, EngUInt32* b, EngUInt32* c) {
  XFILE_NEEDS_BUFFERS(0)
  XFILE_CHECK_INDEX(n, num_faces, 0)
  if (faces[n].points != 3) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Face %u does not have 3 points (%d)", n, faces[n].points);
    return 0;
  }
  if (a) *a = faces[n].index[0];
  if (b) *b = faces[n].index[1];
  if (c) *c = faces[n].index[2];
  return 1;
}

// These indexes refer to the normals and can differ from the vertex indexes of the same face.
char EngXfileParse::GetLastLoadedModelPartFaceNormals(EngUInt32 n, EngUInt32* a, EngUInt32* b, EngUInt32* c) {
  XFILE_NEEDS_BUFFERS(0)
  XFILE_CHECK_INDEX(n, num_normal_faces, 0)
  if (normal_faces[n].points != 3) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Face %u does not have 3 points (%d)", n, normal_faces[n].points);
    return 0;
  }
  if (a) *a = normal_faces[n].index[0];
  if (b) *b = normal_faces[n].index[1];
  if (c) *c = normal_faces[n].index[2];
  return 1;
}

// For a mesh without texture coordinates both outputs are set to 0.9999 and the result is 0,
// whatever n is. The index is checked only when coordinates were read.
char EngXfileParse::GetLastLoadedModelPartVertexTexCoord(EngUInt32 n, float* u, float* v) {
  XFILE_NEEDS_BUFFERS(0)
  if (!tex_coords_read) {
    if (u) *u = 0.9999f;
    if (v) *v = 0.9999f;
    return 0;
  }
  XFILE_CHECK_INDEX(n, num_vertices, 0)
  if (u) *u = tex_coords[2 * n];
  if (v) *v = tex_coords[2 * n + 1];
  return 1;
}

// The text belongs to the reader's texture table and is valid until its buffers are freed. A part
// without a texture gives an empty text, so the result is not null.
const ENG_CHAR* EngXfileParse::GetLastLoadedModelPartMaterialFilename() {
  XFILE_NEEDS_BUFFERS("")
  EngXfilePart* part = model ? model->GetPartForLoading(cur_part) : nullptr;
  if (!part) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No part");
    return "";
  }
  if (part->texture_slot < 0 || part->texture_slot >= num_textures) return "";
  return textures[part->texture_slot].texture_file;
}
