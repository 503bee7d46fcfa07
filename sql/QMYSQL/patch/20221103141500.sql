-- The older packet-port layer: packet ports, the names of their kinds and
-- the concentrators that share one port among eight channels, with the
-- rows the layer starts from.
CREATE TABLE IF NOT EXISTS `Portovi` (
  `ID` int(11) NOT NULL,
  `VrstaID` int(11) DEFAULT 1,
  `Opis` varchar(30) DEFAULT NULL,
  `Adresa` varchar(30) DEFAULT NULL,
  `Port` int(11) DEFAULT 4001,
  `Baud` int(11) DEFAULT 9600,
  `DataBits` int(11) DEFAULT 8,
  `Parity` int(11) DEFAULT 0,
  `StopBits` int(11) DEFAULT 0,
  `FlowControl` int(11) DEFAULT 0,
  PRIMARY KEY (`ID`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;
INSERT IGNORE INTO `Portovi` (`ID`, `VrstaID`, `Opis`, `Adresa`, `Port`) VALUES
  (0, 5, 'Terminal', '127.0.0.1', 22),
  (1, 2, 'COM1-9600', 'COM1', 4001),
  (2, 3, 'TCP-201', '192.168.1.201', 4201),
  (3, 4, 'UDP-201', '192.168.1.201', 4201);

CREATE TABLE IF NOT EXISTS `PortoviVrste` (
  `ID` int(11) NOT NULL,
  `Vrsta` varchar(30) DEFAULT NULL,
  PRIMARY KEY (`ID`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;
INSERT IGNORE INTO `PortoviVrste` (`ID`, `Vrsta`) VALUES
  (0, 'NULL'), (1, 'LPT'), (2, 'RS232'), (3, 'TCP-IP'), (4, 'UDP'), (5, 'Terminal');

CREATE TABLE IF NOT EXISTS `PortoviMux` (
  `ID` int(11) NOT NULL,
  `VrstaID` int(11) DEFAULT 1,
  `Opis` varchar(30) DEFAULT NULL,
  `MasterID` int(11) DEFAULT NULL,
  `Slave0ID` int(11) DEFAULT NULL,
  `Slave1ID` int(11) DEFAULT NULL,
  `Slave2ID` int(11) DEFAULT NULL,
  `Slave3ID` int(11) DEFAULT NULL,
  `Slave4ID` int(11) DEFAULT NULL,
  `Slave5ID` int(11) DEFAULT NULL,
  `Slave6ID` int(11) DEFAULT NULL,
  `Slave7ID` int(11) DEFAULT NULL,
  PRIMARY KEY (`ID`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;
