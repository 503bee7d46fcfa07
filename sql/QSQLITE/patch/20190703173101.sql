CREATE INDEX IF NOT EXISTS `document__user_id` ON `document` (`user_id`);
CREATE INDEX IF NOT EXISTS `document__number` ON `document` (`number`);
