import { ApplicationRef } from '@angular/core';
import { bootstrapApplication } from '@angular/platform-browser';

import { appConfig } from './app.config';
import { RootComponent } from './root.component';

/** Starts the page's application; a failure to start is written to the console. */
export function startApplication(
  bootstrap: () => Promise<ApplicationRef> = () => bootstrapApplication(RootComponent, appConfig),
): Promise<void> {
  return bootstrap().then(
    () => undefined,
    (error: unknown) => console.error('ruvo: the application failed to start:', error),
  );
}
