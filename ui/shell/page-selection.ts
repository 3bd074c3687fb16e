/** The address of the page the workspace state calls for; pages never navigate on their own. */
export function targetPageOf(hasWorkspace: boolean, hasDocument: boolean): '/welcome' | '/editor' | '/empty' {
  if (!hasWorkspace) return '/welcome';
  return hasDocument ? '/editor' : '/empty';
}
