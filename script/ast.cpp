// Parse arena, allocation that never fails quietly, and small syntax-tree helpers.
#include "script/ast.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

ScriptCompileState scriptCompile;

namespace {

constexpr size_t kArenaBlockSize = 1 << 20;

struct ArenaBlockHeader {
  void *previous;
  size_t size;
};

}  // namespace

void ScriptOutOfMemory() {
  fputs("Internal error: not enough memory to run the script.\n", stderr);
  exit(1);
}

void *ScriptAllocate(size_t bytes) {
  // malloc(0) may return null, which would be mistaken for running out of memory.
  void *pointer = malloc(bytes ? bytes : 1);
  if (!pointer) ScriptOutOfMemory();
  return pointer;
}

void *ScriptReallocate(void *pointer, size_t bytes) {
  void *result = realloc(pointer, bytes ? bytes : 1);
  if (!result) ScriptOutOfMemory();
  return result;
}

// Carves zeroed pieces from large blocks; pieces are not freed singly, only together by ArenaFree.
void *ArenaAllocate(ScriptArena *arena, size_t bytes) {
  // Rounds up to 8 so that the next piece stays aligned: 13 becomes 16, 16 stays 16.
  bytes = (bytes + 7) & ~size_t(7);
  if (!arena->block || arena->used + bytes > arena->size) {
    // A request above 1 MiB gets a block of its own size. What was left of the former block is not
    // used again.
    size_t size = sizeof(ArenaBlockHeader) + (bytes > kArenaBlockSize ? bytes : kArenaBlockSize);
    ArenaBlockHeader *block = (ArenaBlockHeader *)calloc(1, size);
    if (!block) ScriptOutOfMemory();
    block->previous = arena->block;
    block->size = size;
    arena->block = block;
    arena->used = sizeof(ArenaBlockHeader);
    arena->size = size;
  }
  void *result = (char *)arena->block + arena->used;
  arena->used += bytes;
  return result;
}

void ArenaFree(ScriptArena *arena) {
  void *block = arena->block;
  while (block) {
    // Read before the free, since the link lies inside the block.
    void *previous = ((ArenaBlockHeader *)block)->previous;
    free(block);
    block = previous;
  }
  *arena = {};
}

// The arena's zeroed memory leaves the node's links null; only the slot needs a value other than
// 0, with -1 for none.
ASTNode *ASTNodeMake(uint8_t kind, const Token &token) {
  ASTNode *node = (ASTNode *)ArenaAllocate(&scriptCompile.arena, sizeof(ASTNode));
  node->kind = kind;
  node->token = token;
  node->slotIndex = -1;
  return node;
}

void ASTAppendChild(ASTNode *parent, ASTNode *child) {
  child->parent = parent;
  ASTNode **link = &parent->firstChild;
  while (*link) link = &(*link)->nextSibling;
  *link = child;
}

// Appends without walking the siblings, the caller keeping `last` between calls. It must start
// null for a childless parent, or the existing children would be unlinked.
void ASTAppendAfter(ASTNode *parent, ASTNode **last, ASTNode *child) {
  child->parent = parent;
  if (*last) {
    (*last)->nextSibling = child;
  } else {
    parent->firstChild = child;
  }
  *last = child;
}

ASTNode *ASTChild(const ASTNode *node, int index) {
  ASTNode *child = node->firstChild;
  while (child && index--) child = child->nextSibling;
  return child;
}

int ASTChildCount(const ASTNode *node) {
  int count = 0;
  for (ASTNode *child = node->firstChild; child; child = child->nextSibling) count++;
  return count;
}

bool ASTTooDeep(const ASTNode *node, int limit, const ASTNode **deepest) {
  // An explicit stack, because the tree being measured may be too deep to walk recursively.
  struct Item {
    const ASTNode *node;
    int depth;
  };
  size_t capacity = 64, count = 0;
  Item *stack = (Item *)ScriptAllocate(capacity * sizeof(Item));
  stack[count++] = {node, 0};
  bool tooDeep = false;
  while (count && !tooDeep) {
    // Copied out because the pushes below may reuse this slot or move the stack.
    Item item = stack[--count];
    // The root has depth 0, so a limit of 2 admits grandchildren. `deepest` receives the first
    // node found past the limit, at depth limit + 1, and is left untouched otherwise.
    if (item.depth > limit) {
      tooDeep = true;
      if (deepest) *deepest = item.node;
      break;
    }
    // The first pass pushes the children, the second the single `type` node, whose siblings are
    // not followed.
    for (int pass = 0; pass < 2; pass++) {
      const ASTNode *child = pass ? item.node->type : item.node->firstChild;
      for (; child; child = pass ? nullptr : child->nextSibling) {
        if (count == capacity) {
          capacity *= 2;
          stack = (Item *)ScriptReallocate(stack, capacity * sizeof(Item));
        }
        stack[count++] = {child, item.depth + 1};
      }
    }
  }
  free(stack);
  return tooDeep;
}
