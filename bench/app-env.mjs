// The environment the benches start the application in: the graphics driver keeps the shaders it compiles
// between runs, as it does on a user's machine (the end-to-end tests turn that cache off), here in the build
// folder. The first run after a build fills it; the later ones measure the application, not the compiler.
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

export const benchAppEnv = {
  MESA_SHADER_CACHE_DISABLE: 'false',
  MESA_SHADER_CACHE_DIR: join(fileURLToPath(new URL('..', import.meta.url)), 'build', 'bench-shader-cache'),
};
