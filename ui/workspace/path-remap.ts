/** Carries a path along when a file or a whole folder moves from `oldPath` to `newPath`. */
export function remapPathPrefix(path: string, oldPath: string, newPath: string): string {
  if (path === oldPath) return newPath;
  if (path.startsWith(`${oldPath}/`)) return newPath + path.slice(oldPath.length);
  return path;
}

/** Whether `remapPathPrefix` would change the path. */
export function isUnderPath(path: string, oldPath: string): boolean {
  return path === oldPath || path.startsWith(`${oldPath}/`);
}
