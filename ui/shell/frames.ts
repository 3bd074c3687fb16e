/**
 * Resolves in a task of its own. The page may handle input before it, but may also run several such tasks
 * back to back before it draws a frame: work that must leave room for a frame waits for `afterFrame`.
 */
export function nextTask(): Promise<void> {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}

/**
 * Resolves in a task after the page's next frame, so that what was put in the page before is laid out
 * first; a page that draws no frames (hidden) goes on after a while all the same.
 */
export function afterFrame(): Promise<void> {
  return new Promise((resolve) => {
    const fallback = setTimeout(resolve, 100);
    requestAnimationFrame(() => {
      clearTimeout(fallback);
      void nextTask().then(resolve);
    });
  });
}
