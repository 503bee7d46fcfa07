CREATE TABLE IF NOT EXISTS `document_number` (
  `code` int(11) NOT NULL,
  `year` int(11) NOT NULL,
  `number` int(11) NOT NULL DEFAULT 0,
  PRIMARY KEY (`code`, `year`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;
INSERT IGNORE INTO `document_number` (`code`, `year`, `number`) SELECT t.`code`, YEAR(d.`issue_date`), MAX(d.`number`) FROM `document` d JOIN `document_type` t ON t.`id` = d.`type_id` WHERE d.`number` IS NOT NULL GROUP BY t.`code`, YEAR(d.`issue_date`);
