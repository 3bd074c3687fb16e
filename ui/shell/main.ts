import { startApplication } from './start-application';

void startApplication();
